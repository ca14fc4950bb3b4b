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
//   CSI H CSI 2 J  home and clear: the first draw and every redraw (after a
//                  resize or a suspend), so the grid starts at the top-left
//   CSI K          erase to the end of the row: a row whose rest became blank
//   CSI 1 ; b r    scroll region rows 1 to b = H - 1, then LF on row b: the
//                  text window's scroll, one row up, row H untouched;
//   CSI r          the region reset before the update ends (it homes the
//                  cursor), so between updates the terminal has no region
//   CSI ? 25 h / l show or hide the cursor: shown exactly when the
//                  program's cursor is visible and its cell is on the terminal
// Cells are sent as their code page 437 glyphs in UTF-8 (codePage437.h), in
// the terminal's default colours; no cell byte is ever sent as a control code.
// A terminal smaller than the grid shows its top-left part.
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
  // The end (or a suspend): the last changes, then the cursor visible where
  // the program's cursor stands.
  void release(const ScreenImage& screen, std::string& out);

 private:
  void redraw(std::string& out);
  void drawRow(const ScreenImage& screen, int row, int viewColumns, std::string& out);
  void moveTo(const ScreenImage& screen, int row, int column, std::string& out);
  void showCursor(bool shown, std::string& out);

  TerminalSize terminal_;
  std::string scrolls_;  // the scrolls since the last update, for the terminal as it was
  int gridColumns_ = 0;
  int gridRows_ = 0;
  std::vector<std::uint8_t> shown_;  // the glyphByte the terminal shows of each grid cell
  bool redrawPending_ = true;
  bool regionSet_ = false;
  int cursorRow_ = 0;  // where the terminal's cursor stands; 0: not known
  int cursorColumn_ = 0;
  bool cursorShown_ = true;  // a terminal shows its cursor until told otherwise
};

}  // namespace daycount::platform
