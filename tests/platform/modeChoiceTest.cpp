/*
 * Checks which text mode terminalModeFor picks for a terminal's size and an optional requested
 * mode, and the message it gives when none fits.
 */
#include <gtest/gtest.h>

#include "platform/modeChoice.h"

namespace daycount::platform {
namespace {

TEST(ModeChoice, TerminalSizeDecidesTheMode) {
  struct Case {
    std::optional<std::uint8_t> requested;
    TerminalSize terminal;
    std::optional<std::uint8_t> mode;  // nullopt: refused
  };
  // Width decides and rows play no part: 80 columns by 1 row still gives mode 3. Without a
  // request, 79 columns fall back to mode 1 and 39 are refused; a requested mode 3 is refused at
  // 79 columns, not replaced by a narrower one.
  const Case cases[] = {
      {std::nullopt, {80, 25}, 3},    {std::nullopt, {200, 60}, 3},
      {std::nullopt, {79, 25}, 1},    {std::nullopt, {40, 25}, 1},
      {std::nullopt, {39, 25}, {}},   {std::nullopt, {80, 24}, 3},
      {std::nullopt, {60, 20}, 1},    {std::nullopt, {80, 1}, 3},
      {std::uint8_t{3}, {80, 25}, 3}, {std::uint8_t{3}, {79, 40}, {}},
      {std::uint8_t{7}, {80, 25}, 7}, {std::uint8_t{2}, {80, 24}, 2},
      {std::uint8_t{0}, {40, 25}, 0}, {std::uint8_t{1}, {60, 30}, 1},
      {std::uint8_t{1}, {40, 8}, 1},  {std::uint8_t{0}, {39, 25}, {}},
  };
  for (const Case& c : cases) {
    const ModeChoice choice = terminalModeFor(c.requested, c.terminal);
    const std::string label = std::to_string(c.terminal.columns) + " x " +
                              std::to_string(c.terminal.rows) + ", --mode " +
                              (c.requested ? std::to_string(*c.requested) : "none");
    EXPECT_EQ(choice.mode, c.mode) << label;
    // Exactly one of the two is filled: a mode, or the reason for having none.
    EXPECT_EQ(choice.refusal.empty(), c.mode.has_value()) << label;
  }
}

TEST(ModeChoice, RefusalSaysWhatIsNeeded) {
  EXPECT_EQ(terminalModeFor(std::nullopt, {30, 20}).refusal,
            "the terminal is 30 x 20; the program needs at least 40 columns");
  EXPECT_EQ(terminalModeFor(std::uint8_t{3}, {60, 30}).refusal,
            "the terminal is 60 x 30; mode 3 needs at least 80 columns");
}

}  // namespace
}  // namespace daycount::platform
