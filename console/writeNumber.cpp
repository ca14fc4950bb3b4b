/*
 * Shows a number on the console by formatting it into a local buffer and writing that text as one
 * fitted run.
 */
#include "console/writeNumber.h"

#include <array>

#include "console/consoleOutput.h"
#include "console/numberFormatting.h"
#include "runtime/runtimeErrors.h"

namespace daycount {

void writeNumber(ConsoleOutput& console, ArithmeticUnit& unit, RuntimeErrors& errors,
                 ExtendedReal value) {
  std::array<std::uint8_t, numberTextBytes> text;  // formatNumber writes the bytes shown
  const std::optional<std::uint8_t> length = formatNumber(unit, value, text);
  // An infinity or a NaN has no text and is raised as an overflow.
  if (!length) errors.raiseError(overflowError);
  console.writeFitted(text.data(), *length);
}

}  // namespace daycount
