#include "platform/transcriptLines.h"

#include <array>

#include "platform/codePage437.h"

namespace daycount::platform {

void appendTranscriptRow(const PcMachine& machine, int row, std::string& into) {
  const auto length = static_cast<std::size_t>(machine.rowLength(row));
  std::array<char, 3 * 80 + 1> line;  // every glyph at most three bytes
  char* end = glyphsOfCells(machine.displayPage().data() + 2u * (row - 1) * machine.columns(),
                            length, line.data());
  *end++ = '\n';
  into.append(line.data(), static_cast<std::size_t>(end - line.data()));
}

void appendFinalScreen(const PcMachine& machine, std::string& into) {
  int lastRow = machine.rows();
  while (lastRow > 0 && machine.rowLength(lastRow) == 0) --lastRow;
  for (int row = 1; row <= lastRow; ++row) appendTranscriptRow(machine, row, into);
}

}  // namespace daycount::platform
