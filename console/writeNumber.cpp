// writeNumber: the number text at the cursor, started on a new line when it
// does not fit on the rest of this one. A value that has no text (an infinity
// or a NaN) is run-time error 6, with nothing written.
#include <array>

#include "console/consoleOutput.h"
#include "console/numberFormatting.h"
#include "runtime/runtimeErrors.h"

namespace daycount {

void writeNumber(ConsoleOutput& console, ArithmeticUnit& unit, RuntimeErrors& errors,
                 ExtendedReal value) {
  std::array<std::uint8_t, numberTextBytes> text{};
  const std::optional<std::uint8_t> length = formatNumber(unit, value, text);
  if (!length) errors.raiseError(overflowError);
  console.fitLine(*length);
  console.writeRun(text.data(), *length);
}

}  // namespace daycount
