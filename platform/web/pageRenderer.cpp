/*
 * Sends the page only what differs from the last update. Both bytes of every cell are compared row
 * by row with the kept copy, and a row that differs is turned into glyphs and sent whole. A change
 * of grid size empties the copy, which forces all rows out, and so must come before the row loop.
 */
#include "platform/web/pageRenderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/codePage437.h"
#include "platform/web/pageCalls.h"

namespace daycount::platform {

void PageRenderer::update(const ScreenImage& screen) {
  const auto rowBytes = static_cast<std::size_t>(2 * screen.columns);
  if (screen.columns != gridColumns_ || screen.rows != gridRows_) {
    gridColumns_ = screen.columns;
    gridRows_ = screen.rows;
    page::setGrid(gridColumns_, gridRows_);
    shown_.clear();  // every row differs from nothing
    glyphs_.resize(3 * static_cast<std::size_t>(gridColumns_));
    cursorVisible_ = false;  // the page hides its cursor with a new grid
  }
  for (int row = 1; row <= gridRows_; ++row) {
    const std::uint8_t* cells = screen.cells.data() + static_cast<std::size_t>(row - 1) * rowBytes;
    std::uint8_t* shown = shown_.empty() ? nullptr : shown_.data() + (row - 1) * rowBytes;
    if (shown != nullptr && std::memcmp(shown, cells, rowBytes) == 0) continue;
    const char* end = glyphsOfCells(cells, static_cast<std::size_t>(gridColumns_), glyphs_.data());
    page::setRow(row,
                 std::string_view(glyphs_.data(), static_cast<std::size_t>(end - glyphs_.data())));
  }
  // Replaced only after the loop, which still needs the old cells to compare with.
  shown_.assign(screen.cells.begin(), screen.cells.end());

  // While a wrap is pending the cursor stands beyond the last column: shown on it.
  const int column = std::clamp(screen.cursorColumn, 1, gridColumns_);
  const int row = std::clamp(screen.cursorRow, 1, gridRows_);
  // A hidden cursor that moves sends nothing. When it appears again the visibility differs, so its
  // current position goes out even if the stored one is stale.
  if (screen.cursorVisible == cursorVisible_ &&
      (!cursorVisible_ || (row == cursorRow_ && column == cursorColumn_))) {
    return;
  }
  cursorVisible_ = screen.cursorVisible;
  cursorRow_ = row;
  cursorColumn_ = column;
  page::setCursor(cursorVisible_, row, column);
}

}  // namespace daycount::platform
