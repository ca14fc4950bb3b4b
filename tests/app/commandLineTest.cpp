/*
 * Runs parseCommandLine over tables of argument lists and compares the CommandLine it returns with
 * the expected one. The first test looks at action, mode and memory size, and for a refused list
 * at the presence of an error text. The second pins the exact wording for an unknown option, where
 * control and non-ASCII bytes must come out as \x and two hex digits.
 */
#include "app/commandLine.h"

#include <gtest/gtest.h>

namespace daycount {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsSettingsAndRefusesMalformedOnes) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::uint8_t> mode;
    std::uint32_t memoryKib;
  };
  // The lists carry no program name, so the empty one means a plain run: no mode and 640 KiB. 1024
  // is accepted while 0 and 1025 are refused.
  const Case cases[] = {
      {{}, Action::run, std::nullopt, 640},
      {{"--mode", "1"}, Action::run, 1, 640},
      {{"--mode=7", "--memory", "64"}, Action::run, 7, 64},
      {{"--memory=1024"}, Action::run, std::nullopt, 1024},
      {{"--help"}, Action::help, std::nullopt, 640},
      {{"--version"}, Action::version, std::nullopt, 640},
      {{"--mode", "4"}, Action::usageError, std::nullopt, 640},
      {{"--mode", "x"}, Action::usageError, std::nullopt, 640},
      {{"--mode"}, Action::usageError, std::nullopt, 640},
      {{"--memory", "0"}, Action::usageError, std::nullopt, 640},
      {{"--memory", "1025"}, Action::usageError, std::nullopt, 640},
      {{"--memory", "12k"}, Action::usageError, std::nullopt, 640},
      {{"--colour"}, Action::usageError, std::nullopt, 640},
      {{"--help=yes"}, Action::usageError, std::nullopt, 640},
      {{"extra"}, Action::usageError, std::nullopt, 640},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    std::string label;
    for (auto a : c.arguments) label += std::string(a) + " ";
    EXPECT_EQ(line.action, c.action) << label;
    // For a refused list, mode and memoryKib in the table row are never compared.
    if (c.action == Action::usageError) {
      EXPECT_FALSE(line.error.empty()) << label;
      continue;
    }
    EXPECT_EQ(line.mode, c.mode) << label;
    EXPECT_EQ(line.memoryKib, c.memoryKib) << label;
  }
}

// The usage message names the unknown option on standard error, a terminal
// as likely as not: no byte of it may arrive there as a control code.
TEST(CommandLine, UnknownOptionIsQuotedWithoutControlCodes) {
  // The last argument is split after \x9b because a hex escape takes in all hex digits that
  // follow, and would swallow the 31.
  const struct {
    std::string_view argument;
    std::string error;
  } cases[] = {
      {"--colour", "unknown option '--colour'"},
      {"--\x1b[2J\x1b]0;title\x07", "unknown option '--\\x1B[2J\\x1B]0;title\\x07'"},
      {"--\xc2\x9b"
       "31m\x7f\n",
       "unknown option '--\\xC2\\x9B31m\\x7F\\x0A'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseCommandLine({c.argument}).error, c.error);
  }
}

}  // namespace
}  // namespace daycount
