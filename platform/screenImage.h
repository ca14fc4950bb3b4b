// What a host shows of the PC: the display page and the cursor, read off the
// PC model in one piece, and the size of the host's screen (a terminal, a
// console window) in character cells. Every host that draws the grid starts
// from these.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pcMachine.h"

namespace daycount::platform {

struct TerminalSize {
  int columns = wideColumns;
  int rows = textRows;
};

// What the PC shows: the display page and the cursor.
struct ScreenImage {
  std::span<const std::uint8_t> cells;  // character and attribute of each cell, row by row
  int columns = wideColumns;
  int rows = textRows;
  int cursorRow = 1;     // from 1
  int cursorColumn = 1;  // from 1; beyond the last column while a wrap is pending
  bool cursorVisible = false;
};

ScreenImage screenImageOf(const PcMachine& machine);

}  // namespace daycount::platform
