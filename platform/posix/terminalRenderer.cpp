#include "platform/posix/terminalRenderer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/codePage437.h"
#include "platform/terminalView.h"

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

int TerminalRenderer::viewRows() const { return std::min(gridRows_, terminal_.rows); }
int TerminalRenderer::viewColumns() const { return std::min(gridColumns_, terminal_.columns); }

std::uint8_t* TerminalRenderer::shownRow(int terminalRow) {
  return &shown_[static_cast<std::size_t>((terminalRow - 1) * gridColumns_)];
}

// Terminal rows `from` to `to` of the shadow, moved up (`by` > 0) or down
// (`by` < 0) as the terminal moved them; the rows left behind are blank.
void TerminalRenderer::shiftShown(int from, int to, int by) {
  const auto rowStart = [this](int row) {
    return shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * gridColumns_);
  };
  if (by > 0) {
    std::copy(rowStart(from + by), rowStart(to + 1), rowStart(from));
    std::fill(rowStart(to + 1 - by), rowStart(to + 1), blankCharacter);
  } else {
    std::copy_backward(rowStart(from), rowStart(to + 1 + by), rowStart(to + 1));
    std::fill(rowStart(from), rowStart(from - by), blankCharacter);
  }
}

void TerminalRenderer::clearView(std::string& out) {
  out += "\x1b[H\x1b[2J";
  std::fill(shown_.begin(), shown_.end(), blankCharacter);
  cursorRow_ = cursorColumn_ = 1;
}

// The terminal may hold what another program left (colours, a character
// set, a scroll region, origin or insert mode, no wrap): put back the state
// every later sequence assumes, then clear.
void TerminalRenderer::redraw(std::string& out) {
  out += "\x1b(B\x0f\x1b[m\x1b[4l\x1b[?6l\x1b[?7h\x1b[r";
  clearView(out);
  redrawPending_ = false;
}

void TerminalRenderer::windowScrolled() {
  if (redrawPending_ || gridRows_ - 1 < 2) return;
  ++pendingScrolls_;
}

// The scrolls since the last update as line feeds on the last terminal row
// that shows a row of the window: a region from the terminal's first row to
// that one. As many as the region has rows or more would leave none of its
// rows as the terminal shows them: then the rows are drawn as cells over what
// it shows, which costs no more than drawing them into a cleared window.
void TerminalRenderer::sendScrolls(std::string& out) {
  const int count = std::exchange(pendingScrolls_, 0);
  const int bottom = std::min(gridRows_ - 1, top_ + viewRows() - 1) - top_ + 1;
  if (count == 0 || bottom < 2 || count >= bottom) return;
  out += "\x1b[1;";
  appendNumber(bottom, out);
  out += 'r';
  regionSet_ = true;
  appendCursorPosition(bottom, 1, out);
  cursorRow_ = bottom;
  cursorColumn_ = 1;
  out.append(static_cast<std::size_t>(count), '\n');
  shiftShown(1, bottom, count);
}

// The view moved to start at grid row `top`: the terminal's rows scroll as
// far (line feeds on its last row, or reverse index on its first), and only
// the rows that came into view are drawn.
void TerminalRenderer::moveView(int top, std::string& out) {
  const int by = top - top_;
  top_ = top;
  if (by == 0) return;
  const int rows = viewRows();  // the terminal's own: a view moves only when the grid is taller
  if (regionSet_) {
    out += "\x1b[r";
    regionSet_ = false;
  }
  if (std::abs(by) >= rows) {
    clearView(out);
    return;
  }
  appendCursorPosition(by > 0 ? rows : 1, 1, out);
  cursorRow_ = by > 0 ? rows : 1;
  cursorColumn_ = 1;
  for (int i = 0; i < std::abs(by); ++i) out += by > 0 ? "\n" : "\x1bM";
  shiftShown(1, rows, by);
}

// `cells` is the grid row shown on terminal row `row`, or null when the
// cells in between are not to be sent.
void TerminalRenderer::moveTo(const std::uint8_t* cells, int row, int column, std::string& out) {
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
  } else if (cursorRow_ == row && cursorColumn_ != 0 && cells != nullptr) {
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

const std::uint8_t* TerminalRenderer::gridRow(const ScreenImage& screen, int terminalRow) const {
  return &screen.cells[2 * static_cast<std::size_t>((top_ + terminalRow - 2) * screen.columns)];
}

void TerminalRenderer::drawRow(const ScreenImage& screen, int row, std::string& out) {
  const int viewColumns = this->viewColumns();
  const std::uint8_t* cells = gridRow(screen, row);
  std::uint8_t* shown = shownRow(row);
  int lastInk = viewColumns;  // the last cell in view that is not a blank
  while (lastInk > 0 && glyphByte(cells[2 * (lastInk - 1)]) == blankCharacter) --lastInk;
  for (int column = 1; column <= viewColumns; ++column) {
    const std::uint8_t byte = glyphByte(cells[2 * (column - 1)]);
    if (byte == shown[column - 1]) continue;
    if (column > lastInk &&
        std::count_if(shown + column - 1, shown + viewColumns,
                      [](std::uint8_t b) { return b != blankCharacter; }) > eraseWorthCells) {
      moveTo(cells, row, column, out);
      out += "\x1b[K";
      std::fill(shown + column - 1, shown + viewColumns, blankCharacter);
      return;
    }
    moveTo(cells, row, column, out);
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
  const int top = viewFirstRow(gridRows_, terminal_.rows, screen.cursorRow);
  if (redrawPending_) {
    pendingScrolls_ = 0;
    redraw(out);
    top_ = top;
  } else {
    sendScrolls(out);
    moveView(top, out);
  }
  for (int row = 1; row <= viewRows(); ++row) drawRow(screen, row, out);
  if (regionSet_) {
    out += "\x1b[r";
    regionSet_ = false;
    cursorRow_ = cursorColumn_ = 1;
  }
  const int row = screen.cursorRow - top_ + 1;
  const int column = std::clamp(screen.cursorColumn, 1, gridColumns_);
  const bool inView = row >= 1 && row <= viewRows() && column <= viewColumns();
  if (screen.cursorVisible && inView) {
    moveTo(gridRow(screen, row), row, column, out);
    askForUnderline(out);
  }
  showCursor(screen.cursorVisible && inView, out);
}

void TerminalRenderer::release(const ScreenImage& screen, std::string& out) {
  update(screen, out);
  // The view holds the cursor's row; a terminal narrower than the grid gets
  // the cursor in its last column when the program's stands beyond it.
  const int row = std::clamp(screen.cursorRow, 1, gridRows_) - top_ + 1;
  const int column = std::min(std::clamp(screen.cursorColumn, 1, gridColumns_), viewColumns());
  moveTo(gridRow(screen, row), row, column, out);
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
