#include "platform/posix/terminalRenderer.h"

#include <algorithm>
#include <charconv>

#include "platform/codePage437.h"

namespace daycount::platform {

namespace {

void appendNumber(int value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendCursorPosition(int row, int column, std::string& out) {
  out += "\x1b[";
  appendNumber(row, out);
  if (column != 1) {
    out += ';';
    appendNumber(column, out);
  }
  out += 'H';
}

std::size_t cursorPositionBytes(int row, int column) {
  std::string text;
  appendCursorPosition(row, column, text);
  return text.size();
}

// Erasing the rest of a row costs three bytes; writing blanks costs one each.
constexpr int eraseWorthCells = 3;

}  // namespace

void TerminalRenderer::resize(TerminalSize terminal) {
  terminal_ = terminal;
  invalidate();
}

// Scrolls not yet sent were meant for a terminal that is no longer there.
void TerminalRenderer::invalidate() {
  scrolls_.clear();
  regionSet_ = false;
  redrawPending_ = true;
}

void TerminalRenderer::redraw(std::string& out) {
  out += "\x1b[H\x1b[2J";
  std::fill(shown_.begin(), shown_.end(), blankCharacter);
  cursorRow_ = cursorColumn_ = 1;
  redrawPending_ = false;
}

void TerminalRenderer::windowScrolled() {
  const int bottom = gridRows_ - 1;
  if (redrawPending_ || bottom < 2 || terminal_.rows < bottom) return;
  if (!regionSet_) {
    scrolls_ += "\x1b[1;";
    appendNumber(bottom, scrolls_);
    scrolls_ += 'r';
    regionSet_ = true;
    cursorRow_ = cursorColumn_ = 1;
  }
  if (cursorRow_ != bottom || cursorColumn_ == 0) {
    appendCursorPosition(bottom, 1, scrolls_);
    cursorRow_ = bottom;
    cursorColumn_ = 1;
  }
  scrolls_ += '\n';
  const auto rowStart = [this](int row) {
    return shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * gridColumns_);
  };
  std::copy(rowStart(2), rowStart(bottom + 1), rowStart(1));
  std::fill(rowStart(bottom), rowStart(bottom + 1), blankCharacter);
}

void TerminalRenderer::moveTo(const ScreenImage& screen, int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  const std::size_t positionBytes = cursorPositionBytes(row, column);
  // On the same row a few cells to the left, a move back is shorter than a
  // position; a few cells to the right, sending the cells in between (which
  // the terminal already shows) can be.
  if (cursorRow_ == row && cursorColumn_ > column) {
    std::string back = "\x1b[";
    if (cursorColumn_ - column > 1) appendNumber(cursorColumn_ - column, back);
    back += 'D';
    if (back.size() < positionBytes) {
      out += back;
      cursorColumn_ = column;
      return;
    }
  } else if (cursorRow_ == row && cursorColumn_ != 0) {
    const std::uint8_t* cells =
        &screen.cells[2 * static_cast<std::size_t>((row - 1) * screen.columns)];
    std::size_t gapBytes = 0;
    for (int c = cursorColumn_; c < column; ++c) gapBytes += glyphUtf8(cells[2 * (c - 1)]).size();
    if (gapBytes <= positionBytes) {
      for (int c = cursorColumn_; c < column; ++c) out += glyphUtf8(cells[2 * (c - 1)]);
      cursorColumn_ = column;
      return;
    }
  }
  appendCursorPosition(row, column, out);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalRenderer::drawRow(const ScreenImage& screen, int row, int viewColumns,
                               std::string& out) {
  const std::uint8_t* cells =
      &screen.cells[2 * static_cast<std::size_t>((row - 1) * screen.columns)];
  std::uint8_t* shown = &shown_[static_cast<std::size_t>((row - 1) * gridColumns_)];
  int lastInk = viewColumns;  // the last cell in view that is not a blank
  while (lastInk > 0 && glyphByte(cells[2 * (lastInk - 1)]) == blankCharacter) --lastInk;
  for (int column = 1; column <= viewColumns; ++column) {
    const std::uint8_t byte = glyphByte(cells[2 * (column - 1)]);
    if (byte == shown[column - 1]) continue;
    if (column > lastInk &&
        std::count_if(shown + column - 1, shown + viewColumns,
                      [](std::uint8_t b) { return b != blankCharacter; }) > eraseWorthCells) {
      moveTo(screen, row, column, out);
      out += "\x1b[K";
      std::fill(shown + column - 1, shown + viewColumns, blankCharacter);
      return;
    }
    moveTo(screen, row, column, out);
    out += glyphUtf8(byte);
    shown[column - 1] = byte;
    // After the terminal's last column it waits to wrap: a position must follow.
    cursorColumn_ = column == terminal_.columns ? 0 : column + 1;
  }
}

void TerminalRenderer::showCursor(bool shown, std::string& out) {
  if (shown == cursorShown_) return;
  out += shown ? "\x1b[?25h" : "\x1b[?25l";
  cursorShown_ = shown;
}

void TerminalRenderer::update(const ScreenImage& screen, std::string& out) {
  if (screen.columns != gridColumns_ || screen.rows != gridRows_) {
    gridColumns_ = screen.columns;
    gridRows_ = screen.rows;
    shown_.assign(static_cast<std::size_t>(gridColumns_ * gridRows_), blankCharacter);
    redrawPending_ = true;
  }
  out += scrolls_;
  scrolls_.clear();
  if (redrawPending_) redraw(out);
  const int viewRows = std::min(gridRows_, terminal_.rows);
  const int viewColumns = std::min(gridColumns_, terminal_.columns);
  for (int row = 1; row <= viewRows; ++row) drawRow(screen, row, viewColumns, out);
  if (regionSet_) {
    out += "\x1b[r";
    regionSet_ = false;
    cursorRow_ = cursorColumn_ = 1;
  }
  const int row = screen.cursorRow;
  const int column = std::clamp(screen.cursorColumn, 1, gridColumns_);
  const bool inView = row >= 1 && row <= viewRows && column <= viewColumns;
  if (screen.cursorVisible && inView) moveTo(screen, row, column, out);
  showCursor(screen.cursorVisible && inView, out);
}

void TerminalRenderer::release(const ScreenImage& screen, std::string& out) {
  update(screen, out);
  const int viewRows = std::min(gridRows_, terminal_.rows);
  const int viewColumns = std::min(gridColumns_, terminal_.columns);
  moveTo(screen, std::clamp(screen.cursorRow, 1, viewRows),
         std::clamp(screen.cursorColumn, 1, viewColumns), out);
  showCursor(true, out);
}

}  // namespace daycount::platform
