#include "platform/transcriptLines.h"

#include "platform/codePage437.h"

namespace daycount::platform {

void appendTranscriptRow(const PcMachine& machine, int row, std::string& into) {
  const std::uint8_t* cells = machine.displayPage().data() + 2 * (row - 1) * machine.columns();
  const int length = machine.rowLength(row);
  for (int column = 0; column < length; ++column) into.append(glyphUtf8(cells[2 * column]));
  into.push_back('\n');
}

void appendFinalScreen(const PcMachine& machine, std::string& into) {
  int lastRow = machine.rows();
  while (lastRow > 0 && machine.rowLength(lastRow) == 0) --lastRow;
  for (int row = 1; row <= lastRow; ++row) appendTranscriptRow(machine, row, into);
}

}  // namespace daycount::platform
