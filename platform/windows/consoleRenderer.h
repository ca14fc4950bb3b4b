// The console renderer: keeps a console window showing the PC grid, as cells
// (the console's own character cells are what the PC's video memory held).
// It remembers what the window shows (a shadow of the grid) so that each
// update writes only the cells that changed, one run per changed row, and
// moves or shows the cursor only when that changed. Cells are their code page
// 437 glyphs (codePage437.h) with the PC's attribute byte, which the console
// reads the same way (7: light grey on black). A window smaller than the grid
// shows the view of terminalView.h: the grid's columns from the left, its
// rows around the cursor's. It draws through a ConsoleScreen, so that what it
// sends can be checked without a console.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/screenImage.h"

namespace daycount::platform {

// Where the renderer draws: rows and columns from 1, the grid's top-left cell
// at the window's top-left.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  // Every cell of the window blank, light grey on black.
  virtual void clear() = 0;
  // `count` cells of `row`, from `column` on.
  virtual void writeCells(int row, int column, const CHAR_INFO* cells, int count) = 0;
  virtual void placeCursor(int row, int column) = 0;
  virtual void showCursor(bool shown) = 0;
};

class ConsoleRenderer {
 public:
  explicit ConsoleRenderer(TerminalSize window) : window_(window) {}

  // The window changed its size: the next update clears it and draws the grid whole.
  void resize(TerminalSize window);

  // Brings the window to show `screen`: changed cells, then the cursor,
  // shown exactly when the program's cursor is visible and in the window.
  void update(const ScreenImage& screen, ConsoleScreen& out);
  // The end: the last changes, then the cursor visible where the program's
  // cursor stands (its row is in view; in a window narrower than the grid, in
  // the last column when it stands beyond). True when the line must still be
  // ended there (the cursor is not in the first column).
  bool release(const ScreenImage& screen, ConsoleScreen& out);

 private:
  void drawRow(const ScreenImage& screen, int row, int viewColumns, ConsoleScreen& out);
  void moveCursor(int row, int column, ConsoleScreen& out);
  void setCursorShown(bool shown, ConsoleScreen& out);

  TerminalSize window_;
  int gridColumns_ = 0;
  int gridRows_ = 0;
  int top_ = 1;                   // the grid row shown on the window's first row
  std::vector<CHAR_INFO> shown_;  // what the window shows in each cell of its rows
  bool redrawPending_ = true;
  int cursorRow_ = 0;  // where the console's cursor stands; 0: not known
  int cursorColumn_ = 0;
  int cursorShown_ = -1;  // -1: not known
};

}  // namespace daycount::platform
