// writeText: the string value on top of the StringStack written at the cursor,
// on a new line when it does not fit on the rest of this one but fits on a
// whole line; then the value is released (a temporary goes back to the store).
#include "console/consoleOutput.h"
#include "strings/stringValues.h"

namespace daycount {

void ConsoleOutput::writeText(StringValues& strings) {
  const StringBytes text = strings.topString();
  fitLine(text.length);
  writeRun(text.bytes, text.length);
  strings.popString();
}

}  // namespace daycount
