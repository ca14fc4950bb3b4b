/*
 * Draws the grid by comparing it with shown_, a copy of what the window holds. update first
 * settles the grid size and any pending clear, then top_, which drawRow needs to find its cells,
 * and last the cursor. release runs one more update and leaves the cursor visible. The cursor
 * fields hold what was last sent, so moves and shows go through moveCursor and setCursorShown to
 * stay in step.
 */
#include "platform/windows/consoleRenderer.h"

#include <algorithm>

#include "platform/codePage437.h"
#include "platform/terminalView.h"

namespace daycount::platform {

namespace {

constexpr WORD lightGreyOnBlack = 7;

// Must equal the cell that clear() leaves: update fills shown_ with it, and a cell taken as
// already shown is not written.
constexpr CHAR_INFO blankCell() {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = L' ';
  cell.Attributes = lightGreyOnBlack;
  return cell;
}

CHAR_INFO cellOf(std::uint8_t character, std::uint8_t attribute) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = static_cast<WCHAR>(glyphCharacter(character));
  cell.Attributes = attribute;
  return cell;
}

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

void ConsoleRenderer::resize(TerminalSize window) {
  window_ = window;
  redrawPending_ = true;
}

// Window row `row` brought to show grid row `top_ + row - 1`.
void ConsoleRenderer::drawRow(const ScreenImage& screen, int row, int viewColumns,
                              ConsoleScreen& out) {
  // Two bytes a cell, character then attribute. With top_ 6, row 1 and 80 columns, the row starts
  // at cell 400, byte 800.
  const std::uint8_t* cells =
      &screen.cells[2 * static_cast<std::size_t>((top_ + row - 2) * screen.columns)];
  CHAR_INFO* shown = &shown_[static_cast<std::size_t>((row - 1) * gridColumns_)];
  int first = 0;  // the changed run, from 1; 0: none
  int last = 0;
  for (int column = 1; column <= viewColumns; ++column) {
    const CHAR_INFO cell = cellOf(cells[2 * (column - 1)], cells[2 * (column - 1) + 1]);
    if (sameCell(cell, shown[column - 1])) continue;
    shown[column - 1] = cell;
    if (first == 0) first = column;
    last = column;
  }
  // One write spans the first to the last change: if columns 3 and 7 differ, cells 3 to 7 go out,
  // the unchanged ones between them from the shadow.
  if (first != 0) out.writeCells(row, first, shown + first - 1, last - first + 1);
}

void ConsoleRenderer::moveCursor(int row, int column, ConsoleScreen& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out.placeCursor(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ConsoleRenderer::setCursorShown(bool shown, ConsoleScreen& out) {
  // The starting -1 equals neither 0 nor 1, so the first call is sent whichever way it goes.
  if (cursorShown_ == static_cast<int>(shown)) return;
  out.showCursor(shown);
  cursorShown_ = shown;
}

// What the window shows of each of its rows is kept by window row, so a view
// that moved (terminalView.h) rewrites only the cells that now differ.
void ConsoleRenderer::update(const ScreenImage& screen, ConsoleScreen& out) {
  if (screen.columns != gridColumns_ || screen.rows != gridRows_) {
    gridColumns_ = screen.columns;
    gridRows_ = screen.rows;
    redrawPending_ = true;
  }
  if (redrawPending_) {
    out.clear();
    // Sized by the grid, not the window, so a view of any size fits and a row's cells stay
    // gridColumns_ apart.
    shown_.assign(static_cast<std::size_t>(gridColumns_ * gridRows_), blankCell());
    redrawPending_ = false;
  }
  top_ = viewFirstRow(gridRows_, window_.rows, screen.cursorRow);
  const int viewRows = std::min(gridRows_, window_.rows);
  const int viewColumns = std::min(gridColumns_, window_.columns);
  for (int row = 1; row <= viewRows; ++row) drawRow(screen, row, viewColumns, out);
  // Grid row to window row: cursor row 20 with top_ 6 is window row 15.
  const int row = screen.cursorRow - top_ + 1;
  const int column = std::clamp(screen.cursorColumn, 1, gridColumns_);
  const bool inView = row >= 1 && row <= viewRows && column <= viewColumns;
  // Hidden first, so that a cursor never shows on its way to its new cell.
  if (!(screen.cursorVisible && inView)) setCursorShown(false, out);
  if (screen.cursorVisible && inView) {
    moveCursor(row, column, out);
    setCursorShown(true, out);
  }
}

bool ConsoleRenderer::release(const ScreenImage& screen, ConsoleScreen& out) {
  update(screen, out);
  const int viewColumns = std::min(gridColumns_, window_.columns);
  // Relies on the top_ that update has just set.
  const int row = std::clamp(screen.cursorRow, 1, gridRows_) - top_ + 1;  // in view
  const int column = std::min(std::clamp(screen.cursorColumn, 1, gridColumns_), viewColumns);
  moveCursor(row, column, out);
  setCursorShown(true, out);
  return column != 1;
}

}  // namespace daycount::platform
