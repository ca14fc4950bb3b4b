// The terminal renderer: keeps a VT-compatible terminal showing the PC grid.
// It owns no descriptor; each update appends bytes to a buffer that the caller
// writes in one write(), and it remembers what the terminal shows (a shadow of
// the grid) so that each update sends only the cells that changed.
//
// Sequences sent (ECMA-48 / VT100, as xterm, tmux and the Linux console take
// them), and why no others are needed:
//   CSI r ; c H    cursor position (CSI r H for column 1): before a changed
//                  cell that the cursor does not stand on, and for the cursor
//   CSI n D        cursor back n columns (CSI D for one), where that is shorter:
//                  the erase of a typed character
//   ESC ( B SI CSI m CSI 4 l CSI ? 6 l CSI ? 7 h CSI r
//                  before every draw from scratch: ASCII in G0 and G0 in use,
//                  attributes reset, insert mode off, origin mode off,
//                  autowrap on, no scroll region (whatever was left before)
//   CSI H CSI 2 J  home and clear: the first draw and every redraw (after a
//                  resize or a suspend), so the grid starts at the top-left
//   CSI K          erase to the end of the row: a row whose rest became blank
//   CSI 1 ; b r    scroll region from the terminal's row 1 to b, the last
//                  that shows a row of the text window (H - 1 when all of it
//                  is in view), then LF on row b: the window's scroll, one
//                  row up, row H untouched; one LF for each scroll since the
//                  last update (none once they are as many as the region's
//                  rows: its rows are all new);
//   CSI r          the region reset before the update ends (it homes the
//                  cursor), so between updates the terminal has no region
//   LF / ESC M     on the terminal's last / first row: the view moved down /
//                  up (terminalView.h), the rows it keeps scrolled along
//   CSI ? 25 h / l show or hide the cursor: shown exactly when the
//                  program's cursor is visible and its cell is on the terminal
//   CSI 3 SP q     a blinking underline cursor (the PC's shape 0607h): asked
//                  for once the cursor shows, again after each resize or
//                  release; terminals that cannot change the shape ignore it
//   CSI 0 SP q     the terminal's own cursor shape back, at every release
//   CR LF          at the release, when the cursor is not in column 1: the
//                  line ended, so that what runs next starts on a row of its own
// Cells are sent as their code page 437 glyphs in UTF-8 (codePage437.h), in
// the terminal's default colours; no cell byte is ever sent as a control code.
// A terminal smaller than the grid shows the view of terminalView.h: the
// grid's columns from the left, its rows around the cursor's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pcMachine.h"
#include "platform/screenImage.h"

namespace daycount::platform {

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalSize terminal) : terminal_(terminal) {}

  // The terminal changed its size: the next update clears it and draws the grid whole.
  void resize(TerminalSize terminal);
  // The terminal's contents are unknown (it was given back for a while).
  void invalidate();

  // The grid's text window scrolls up by one row (rows 1 to H - 1): the same
  // scroll of the terminal's rows, as a scroll region, when it fits. Kept
  // until the next update, which sends it before the cells that changed.
  void windowScrolled();
  // Brings the terminal to show `screen`: changed cells, then the cursor.
  void update(const ScreenImage& screen, std::string& out);
  // The end (or a suspend): the last changes, then the cursor visible, in the
  // terminal's own shape, where the program's cursor stands (its row is in
  // view; on a terminal narrower than the grid, in the last column when it
  // stands beyond); a line end after it unless it stands in column 1.
  void release(const ScreenImage& screen, std::string& out);

 private:
  int viewRows() const;
  int viewColumns() const;
  std::uint8_t* shownRow(int terminalRow);
  void shiftShown(int from, int to, int by);
  void clearView(std::string& out);
  void redraw(std::string& out);
  void sendScrolls(std::string& out);
  void moveView(int top, std::string& out);
  // The cells of the grid row that terminal row `terminalRow` shows.
  const std::uint8_t* gridRow(const ScreenImage& screen, int terminalRow) const;
  void drawRow(const ScreenImage& screen, int row, std::string& out);
  void moveTo(const std::uint8_t* cells, int row, int column, std::string& out);
  void showCursor(bool shown, std::string& out);
  void askForUnderline(std::string& out);

  TerminalSize terminal_;
  int pendingScrolls_ = 0;  // the window's scrolls since the last update
  int gridColumns_ = 0;
  int gridRows_ = 0;
  int top_ = 1;  // the grid row shown on the terminal's first row (terminalView.h)
  // The glyphByte the terminal shows in each cell of its rows in view.
  std::vector<std::uint8_t> shown_;
  bool redrawPending_ = true;
  bool regionSet_ = false;
  int cursorRow_ = 0;  // where the terminal's cursor stands; 0: not known
  int cursorColumn_ = 0;
  bool cursorShown_ = true;  // a terminal shows its cursor until told otherwise
  bool underlineAsked_ = false;
};

}  // namespace daycount::platform
