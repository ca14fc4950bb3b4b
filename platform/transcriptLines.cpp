/*
 * Turns rows of the PC grid into UTF-8 lines. The two append functions go through
 * writeTranscriptRow, which fills a stack array sized for the longest line, and only the bytes it
 * wrote are copied into the string.
 */
#include "platform/transcriptLines.h"

#include <array>

#include "platform/cellScan.h"
#include "platform/codePage437.h"

namespace daycount::platform {

char* writeTranscriptRow(const PcMachine& machine, int row, char* out) {
  // Rows count from 1 and a cell takes two bytes: row 3 of an 80-column page starts at byte 2 * 2
  // * 80 = 320.
  const std::uint8_t* cells = machine.displayPage().data() + 2u * (row - 1) * machine.columns();
  const LineScan line = scanLine(cells, machine.columns(), out);
  char* end = glyphsOfCellsAfterPlain(cells, line.shown, line.plain, out);
  *end++ = '\n';
  return end;
}

void appendTranscriptRow(const PcMachine& machine, int row, std::string& into) {
  std::array<char, transcriptLineBytes> line;
  const char* end = writeTranscriptRow(machine, row, line.data());
  into.append(line.data(), static_cast<std::size_t>(end - line.data()));
}

void appendFinalScreen(const PcMachine& machine, std::string& into) {
  // Empty rows above the last filled one stay as bare line ends; a blank screen brings lastRow to
  // 0 and appends nothing.
  int lastRow = machine.rows();
  while (lastRow > 0 && machine.rowLength(lastRow) == 0) --lastRow;
  for (int row = 1; row <= lastRow; ++row) appendTranscriptRow(machine, row, into);
}

}  // namespace daycount::platform
