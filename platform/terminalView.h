// The view: which rows of the grid a screen of its own (a terminal, a console
// window) shows when it has fewer rows than the grid. Its columns always start
// at the grid's first. Its rows start at the grid's first while the cursor's
// row is among them, and otherwise end at the cursor's row, so that the row
// being typed on is always in view: an 80 x 24 terminal shows rows 1 to 24 of
// the 25 (row 25 lies outside the text window and holds only blanks), one of
// 8 rows shows rows 1 to 8 until the cursor goes below, then the 8 ending at
// it, as a terminal itself keeps its last rows in view when output runs past
// its bottom. Every draw, redraw and the hand-back at the end use this view.
#pragma once

#include <algorithm>

namespace daycount::platform {

// The grid's row shown on the screen's first row, from 1.
constexpr int viewFirstRow(int gridRows, int screenRows, int cursorRow) {
  if (screenRows >= gridRows) return 1;
  const int row = std::clamp(cursorRow, 1, gridRows);
  return row <= screenRows ? 1 : row - screenRows + 1;
}
static_assert(viewFirstRow(25, 24, 24) == 1 && viewFirstRow(25, 8, 10) == 3 &&
                  viewFirstRow(25, 8, 8) == 1 && viewFirstRow(25, 30, 25) == 1,
              "rows 1 to R while the cursor is among them, else the R rows ending at it");

}  // namespace daycount::platform
