// writeNumber: the number text at the cursor, started on a new line when it
// does not fit on the rest of this one. A value that has no text (an infinity
// or a NaN) is run-time error 6 (overflowError), with nothing written.
#pragma once

#include "runtime/extendedReal.h"

namespace daycount {

class ArithmeticUnit;
class ConsoleOutput;
class RuntimeErrors;

void writeNumber(ConsoleOutput& console, ArithmeticUnit& unit, RuntimeErrors& errors,
                 ExtendedReal value);

}  // namespace daycount
