// Console output: ConsoleState and the operations that write at its cursor.
//
// The grid is W x H cells of the start page; rows 1 to H - 1 are the text
// window, row H is never reached by output. No byte is a control code: every
// byte written becomes the character of one cell. A run that fills the last
// cell of row H - 1 leaves the wrap pending (cursorColumn 0): the scroll that
// makes the new row waits for the next byte or line end.
//
// BIOS calls (interrupt 10h) made here: 0Fh mode and page, 03h cursor position
// and shape, 02h cursor position, 01h cursor shape (bit 13 set hides it), 00h
// mode, 10h/02h palette. While the cursor is hidden its position goes straight
// into the BIOS data area's cursor word of the page, 0040:0050 + 2 x page (low
// byte column - 1, high byte row - 1), so that no BIOS call is made per write.
//
// Choices of this console where the PC leaves it open:
// - a start mode without a text row in the DisplayModeTable (graphics modes
//   and unknown ones) is replaced by mode 3 through the BIOS; restoreConsole
//   then sets the start mode again;
// - a cursor found beyond the row's last column at start stands on that last
//   column, and one found on row H or below is brought into the window;
// - while a wrap is pending the cursor is shown on the last cell of row H - 1,
//   the cell just written, as terminals show their own pending wraps.
#include "console/consoleOutput.h"

#include <algorithm>

#include "console/displayModeTable.h"
#include "console/textWriters.h"
#include "strings/stringValues.h"

namespace daycount {

namespace {

using platform::cursorInvisibleBit;

constexpr std::uint8_t fallbackMode = 3;

bool cursorVisible(const ConsoleState& state) {
  return (state.cursorShape & cursorInvisibleBit) == 0;
}

// The cursor hidden for the duration of one operation; true when it was shown.
bool hideForOperation(platform::MachineView& view, const ConsoleState& state) {
  if (!cursorVisible(state)) return false;
  view.setCursorShape(cursorInvisibleBit);
  return true;
}

void showAfterOperation(platform::MachineView& view, const ConsoleState& state, bool wasVisible) {
  if (wasVisible) view.setCursorShape(state.cursorShape);
}

// Row and column into the state, without telling the BIOS.
void placeCursor(ConsoleState& state, std::uint8_t row, std::uint8_t column) {
  state.cursorRow = row;
  state.cursorColumn = column;
  state.cellAddress =
      static_cast<std::uint16_t>(state.pageBase + 2 * state.width * (row - 1) + 2 * (column - 1));
}

// The zero-based column the BIOS is given; a pending wrap shows on the last cell.
std::uint8_t shownColumn(const ConsoleState& state) {
  return static_cast<std::uint8_t>((state.cursorColumn == 0 ? state.width : state.cursorColumn) -
                                   1);
}

std::uint16_t adjustStartShape(std::uint16_t shape, std::uint8_t mode) {
  const std::uint16_t hidden = shape & cursorInvisibleBit;
  std::uint16_t rest = shape & ~cursorInvisibleBit;
  // The colour default left behind on the monochrome adapter, whose cell is 14 lines high.
  if (mode == 7 && rest == 0x0607) rest = 0x0B0C;
  if (rest == 0x0067) rest = 0x0607;
  return static_cast<std::uint16_t>(rest | hidden);
}

}  // namespace

void ConsoleOutput::detectDisplay(bool hercYes) { detection_ = detectDisplayOf(host_, hercYes); }

void ConsoleOutput::initConsole() {
  state_.attribute = platform::normalAttribute;
  const platform::VideoModeInfo video = host_.currentVideoMode();
  state_.mode = state_.startMode = video.mode;
  state_.page = video.page;
  const platform::CursorInfo found = host_.cursor(state_.page);
  state_.savedShape = state_.cursorShape = adjustStartShape(found.shape, state_.mode);
  loadModeParameters();
  state_.pageBase = static_cast<std::uint16_t>(state_.pageSize * state_.page);
  // [1, 256] each; kept inside the grid.
  const int row = std::min<int>(found.row + 1, state_.height);
  const int column = std::min<int>(found.column + 1, state_.width);
  setCursor(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
  programPalette(host_, detection_);
  if (state_.cursorRow == state_.height) endLine();  // DOS left the cursor on the bottom row
}

void ConsoleOutput::loadModeParameters() {
  const DisplayModeRow* row = findDisplayMode(state_.mode);
  if (row == nullptr) {
    host_.setVideoMode(fallbackMode);
    state_.mode = fallbackMode;
    state_.page = 0;  // a mode set shows page 0
    state_.pageBase = 0;
    row = findDisplayMode(fallbackMode);
  }
  state_.width = static_cast<std::uint8_t>(row->screenSize & 0xFF);
  state_.height = static_cast<std::uint8_t>(row->screenSize >> 8);
  state_.videoSegment = row->videoSegment;
  state_.pageSize = row->pageSize;
  state_.statusPort = row->statusPort;
  state_.writer = row->writer == WriterKind::retraceSynchronised && !detection_.snowCheck
                      ? WriterKind::plain
                      : row->writer;
  state_.cursorShape |= cursorInvisibleBit;
  view_.setCursorShape(state_.cursorShape);
}

void ConsoleOutput::writeRowByRow(const std::uint8_t* bytes, std::uint16_t n) {
  const bool wasVisible = hideForOperation(view_, state_);
  std::uint16_t written = 0;
  while (written < n) {
    if (state_.cursorColumn == 0) scrollWindow();
    // The cells left on this row, all stored at once.
    const std::uint16_t room = static_cast<std::uint16_t>(state_.width - state_.cursorColumn + 1);
    const std::uint16_t count = std::min<std::uint16_t>(room, n - written);
    storeRun(view_, state_, state_.cellAddress, bytes + written, count);
    written = static_cast<std::uint16_t>(written + count);
    if (count < room) {
      moveAlongRow(state_, count);
    } else if (!onLastWindowRow()) {
      placeCursor(state_, static_cast<std::uint8_t>(state_.cursorRow + 1), 1);
    } else {
      placeCursor(state_, static_cast<std::uint8_t>(state_.height - 1), 0);  // the wrap waits
    }
  }
  tellCursorPosition();
  showAfterOperation(view_, state_, wasVisible);
}

void ConsoleOutput::writeFitted(const std::uint8_t* bytes, std::uint16_t length) {
  // An item that ends before the row's last cell needs no line end: it is
  // written at once, with the row's room found once. Items are written while
  // output runs, with the cursor hidden; a shown one takes the general path.
  if constexpr (fastPaths) {
    const std::uint16_t n = length & lengthMask;
    if (n != 0 && n <= roomOnRow() && cursorHidden()) {
      writeWithinRow(bytes, n, CursorKnown::hidden);
      return;
    }
  }
  fitLine(length);
  writeRun(bytes, length);
}

void ConsoleOutput::writeText(StringValues& strings) {
  strings.writeTop([this](StringBytes text) { writeFitted(text.bytes, text.length); });
}

void ConsoleOutput::scrollWindow() {
  const std::uint16_t rowStart = scrollWindowRows(host_, state_);
  // The cursor on the first cell of row H - 1, the new blank row the scroll
  // gives, and the BIOS told that place itself.
  const auto row = static_cast<std::uint8_t>(state_.height - 1);
  state_.cursorRow = row;
  state_.cursorColumn = 1;
  state_.cellAddress = rowStart;
  tellBios(view_, state_.page, cursorVisible(state_), static_cast<std::uint8_t>(row - 1), 0);
}

void ConsoleOutput::endLine() {
  if constexpr (fastPaths) {
    // The usual line end, on the window's last row with the cursor hidden and
    // no wrap pending, is the general one's scroll alone, with no frame.
    if (!cursorVisible(state_) && state_.cursorColumn != 0 && onLastWindowRow()) {
      scrollWindow();
      return;
    }
  }
  endLineElsewhere();
}

void ConsoleOutput::endLineElsewhere() {
  const bool wasVisible = hideForOperation(view_, state_);
  if (state_.cursorColumn == 0) scrollWindow();
  if (onLastWindowRow()) {
    scrollWindow();  // a line end is never left pending
    // The scroll told the BIOS the new place; the hidden cursor's word would
    // only get the same bytes again, the shown cursor's call is made again.
    if (wasVisible) tellCursorPosition();
  } else {
    placeCursor(state_, static_cast<std::uint8_t>(state_.cursorRow + 1), 1);
    tellCursorPosition();
  }
  showAfterOperation(view_, state_, wasVisible);
}

void ConsoleOutput::fitLine(std::uint16_t length) {
  const int n = length & lengthMask;
  // A pending wrap counts as column 0, where every item of at most W bytes fits.
  if (state_.cursorColumn + n - 1 > state_.width && n <= state_.width) endLine();
}

void ConsoleOutput::clearScreen() {
  setCursor(1, 1);
  const std::uint16_t rowBytes = 2 * state_.width;
  for (int row = 0; row < state_.height; ++row) {
    fillBlanks(host_, state_, static_cast<std::uint16_t>(state_.pageBase + rowBytes * row),
               state_.width);
  }
  setCursor(1, 1);
}

void ConsoleOutput::setCursor(std::uint8_t row, std::uint8_t column) {
  placeCursor(state_, row, column);
  tellCursorPosition();
}

void ConsoleOutput::tellCursorPosition() {
  tellBios(view_, state_.page, cursorVisible(state_),
           static_cast<std::uint8_t>(state_.cursorRow - 1), shownColumn(state_));
}

bool ConsoleOutput::showCursor() {
  if (cursorVisible(state_)) return false;
  // Shown where the output stands, whose cell the state already holds: the
  // BIOS is told the place by the call, as for any shown cursor.
  state_.cursorShape &= ~cursorInvisibleBit;
  tellBios(view_, state_.page, true, static_cast<std::uint8_t>(state_.cursorRow - 1),
           shownColumn(state_));
  view_.setCursorShape(state_.cursorShape);
  return true;
}

void ConsoleOutput::hideCursor() {
  state_.cursorShape |= cursorInvisibleBit;
  view_.setCursorShape(state_.cursorShape);
}

void ConsoleOutput::restoreConsole() {
  programPalette(host_, detection_);
  view_.setCursorPosition(state_.page, static_cast<std::uint8_t>(state_.cursorRow - 1),
                          shownColumn(state_));
  view_.setCursorShape(state_.savedShape);
  if (state_.mode != state_.startMode) {
    host_.setVideoMode(state_.startMode);
    state_.mode = state_.startMode;
  }
}

}  // namespace daycount
