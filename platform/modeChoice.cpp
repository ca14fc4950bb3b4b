/*
 * Picks a start mode by width alone, or words the refusal; exactly one of the two is filled in.
 */
#include "platform/modeChoice.h"

namespace daycount::platform {

namespace {

std::string sizeText(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

}  // namespace

ModeChoice terminalModeFor(std::optional<std::uint8_t> requested, TerminalSize terminal) {
  // A request is never swapped for a narrower mode: on 60 columns mode 3 is refused, while no
  // request gets mode 1.
  const std::uint8_t mode =
      requested.value_or(terminal.columns >= columnsOfMode(wideMode) ? wideMode : narrowMode);
  const int columns = columnsOfMode(mode);
  // Any height will do: the view keeps the cursor's row in sight.
  if (terminal.columns >= columns) return {mode, {}};
  std::string why = "the terminal is " + sizeText(terminal.columns, terminal.rows) + "; ";
  why += requested ? "mode " + std::to_string(mode) + " needs at least "
                   : std::string("the program needs at least ");
  return {std::nullopt, why + std::to_string(columns) + " columns"};
}

}  // namespace daycount::platform
