#include "platform/posix/terminalRenderer.h"

#include <algorithm>
#include <charconv>
#include <utility>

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
  pendingScrolls_ = 0;
  underlineAsked_ = false;
  regionSet_ = false;
  redrawPending_ = true;
}

// The terminal may hold what another program left (colours, a character
// set, a scroll region, origin or insert mode, no wrap): put back the state
// every later sequence assumes, then clear.
void TerminalRenderer::redraw(std::string& out) {
  out += "\x1b(B\x0f\x1b[m\x1b[4l\x1b[?6l\x1b[?7h\x1b[r";
  out += "\x1b[H\x1b[2J";
  std::fill(shown_.begin(), shown_.end(), blankCharacter);
  cursorRow_ = cursorColumn_ = 1;
  redrawPending_ = false;
}

void TerminalRenderer::windowScrolled() {
  const int bottom = gridRows_ - 1;
  if (redrawPending_ || bottom < 2 || terminal_.rows < bottom) return;
  ++pendingScrolls_;
}

// The scrolls since the last update as line feeds on the region's last row.
// As many as the window has rows or more would leave none of its rows as the
// terminal shows them: then the rows are drawn as cells over what it shows,
// which costs no more than drawing them into a cleared window.
void TerminalRenderer::sendScrolls(std::string& out) {
  const int bottom = gridRows_ - 1;
  const int count = std::exchange(pendingScrolls_, 0);
  if (count == 0 || count >= bottom) return;
  out += "\x1b[1;";
  appendNumber(bottom, out);
  out += 'r';
  regionSet_ = true;
  appendCursorPosition(bottom, 1, out);
  cursorRow_ = bottom;
  cursorColumn_ = 1;
  out.append(static_cast<std::size_t>(count), '\n');
  const auto rowStart = [this](int row) {
    return shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * gridColumns_);
  };
  std::copy(rowStart(1 + count), rowStart(bottom + 1), rowStart(1));
  std::fill(rowStart(bottom + 1 - count), rowStart(bottom + 1), blankCharacter);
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

// The PC's cursor shape 0607h, an underline, blinking as the adapter drew it.
void TerminalRenderer::askForUnderline(std::string& out) {
  if (underlineAsked_) return;
  out += "\x1b[3 q";
  underlineAsked_ = true;
}

void TerminalRenderer::update(const ScreenImage& screen, std::string& out) {
  if (screen.columns != gridColumns_ || screen.rows != gridRows_) {
    gridColumns_ = screen.columns;
    gridRows_ = screen.rows;
    shown_.assign(static_cast<std::size_t>(gridColumns_ * gridRows_), blankCharacter);
    redrawPending_ = true;
  }
  if (redrawPending_) {
    pendingScrolls_ = 0;
    redraw(out);
  } else {
    sendScrolls(out);
  }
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
  if (screen.cursorVisible && inView) {
    moveTo(screen, row, column, out);
    askForUnderline(out);
  }
  showCursor(screen.cursorVisible && inView, out);
}

void TerminalRenderer::release(const ScreenImage& screen, std::string& out) {
  update(screen, out);
  int row = std::clamp(screen.cursorRow, 1, gridRows_);
  int column = std::clamp(screen.cursorColumn, 1, gridColumns_);
  const bool smaller = terminal_.rows < gridRows_ || terminal_.columns < gridColumns_;
  if (smaller && (row > terminal_.rows || column > terminal_.columns)) {
    row = terminal_.rows;
    column = 1;
  }
  moveTo(screen, row, column, out);
  // Below the cursor the terminal may still show rows it kept from before it
  // shrank, which the grid no longer explains.
  if (smaller) out += "\x1b[J";
  showCursor(true, out);
  out += "\x1b[0 q";
  underlineAsked_ = false;
  // Whatever runs next starts on a row of its own.
  if (column != 1) {
    out += "\r\n";
    cursorRow_ = cursorColumn_ = 0;
  }
}

}  // namespace daycount::platform
