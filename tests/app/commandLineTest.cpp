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
    if (c.action == Action::usageError) {
      EXPECT_FALSE(line.error.empty()) << label;
      continue;
    }
    EXPECT_EQ(line.mode, c.mode) << label;
    EXPECT_EQ(line.memoryKib, c.memoryKib) << label;
  }
}

}  // namespace
}  // namespace daycount
