// writeNumber: the number text at the cursor, started on a new line when it
// does not fit on the rest of this one. A value that has no text (an infinity
// or a NaN) is run-time error 6 (overflowError), with nothing written.
#pragma once

#include <cstdint>
#include <span>

#include "console/numberFormatting.h"
#include "runtime/extendedReal.h"

namespace daycount {

class ArithmeticUnit;
class ConsoleOutput;
class RuntimeErrors;

void writeNumber(ConsoleOutput& console, ArithmeticUnit& unit, RuntimeErrors& errors,
                 ExtendedReal value);

// The text writeNumber writes, into `text`, and its length; for a value that
// has no text, run-time error 6.
std::uint8_t numberText(ArithmeticUnit& unit, RuntimeErrors& errors, ExtendedReal value,
                        std::span<std::uint8_t, numberTextBytes> text);

}  // namespace daycount
