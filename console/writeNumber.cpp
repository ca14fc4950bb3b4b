/*
 * Formats a number into a fixed-size buffer, then hands the console those bytes with their length.
 */
#include "console/writeNumber.h"

#include <array>

#include "console/consoleOutput.h"
#include "console/numberFormatting.h"
#include "runtime/runtimeErrors.h"

namespace daycount {

std::uint8_t numberText(ArithmeticUnit& unit, RuntimeErrors& errors, ExtendedReal value,
                        std::span<std::uint8_t, numberTextBytes> text) {
  const std::optional<std::uint8_t> length = formatNumber(unit, value, text);
  if (!length) errors.raiseError(overflowError);
  // Relies on raiseError not returning, since length is empty after a failed format.
  return *length;
}

void writeNumber(ConsoleOutput& console, ArithmeticUnit& unit, RuntimeErrors& errors,
                 ExtendedReal value) {
  std::array<std::uint8_t, numberTextBytes> text;  // numberText writes the bytes shown
  // numberText runs before writeFitted is entered, so its error comes before any output.
  console.writeFitted(text.data(), numberText(unit, errors, value, text));
}

}  // namespace daycount
