#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/codePage437.h"
#include "platform/memoryPlatform.h"
#include "platform/posix/terminalRenderer.h"
#include "tests/support/vtScreen.h"

namespace daycount::platform {
namespace {

using testing::VtScreen;

// The PC model with the renderer watching its window scrolls, as the terminal
// host has it, and the terminal replaying what the renderer sends.
class RenderedPc : public MemoryPlatform {
 public:
  explicit RenderedPc(TerminalSize terminal = {80, 25})
      : renderer(terminal), vt(terminal.columns, terminal.rows), size_(terminal) {}

  // One update, replayed on the terminal; the bytes it took.
  std::string update() {
    renderer.update(screenImageOf(*this), out);
    return replay();
  }
  std::string release() {
    renderer.release(screenImageOf(*this), out);
    return replay();
  }
  void resize(TerminalSize terminal) {
    renderer.resize(terminal);
    vt.resize(terminal.columns, terminal.rows);
    size_ = terminal;
  }

  void write(int row, int column, std::string_view bytes) {
    storeCells(colourTextSegment, offset(row, column),
               reinterpret_cast<const std::uint8_t*>(bytes.data()),
               static_cast<std::uint16_t>(bytes.size()), 7);
  }
  void fill(int row, int column, int count, std::uint8_t byte) {
    fillCells(colourTextSegment, offset(row, column), static_cast<std::uint16_t>(count), byte, 7);
  }
  // The console's window scroll: one block copy of rows 2 to 24, a blank row 24.
  void scroll() {
    moveCells(colourTextSegment, 0, offset(2, 1), static_cast<std::uint16_t>(23 * columns()));
    fill(24, 1, columns(), ' ');
  }
  void cursorAt(int row, int column, bool visible) {
    setCursorPosition(0, static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1));
    setCursorShape(visible ? 0x0607 : 0x2607);
  }

  // The grid row the terminal's first row shows: rows 1 to R while the
  // cursor's row is among them, else the R rows ending at the cursor's row.
  int firstRowShown() const {
    return size_.rows >= rows() || cursorRow() <= size_.rows ? 1 : cursorRow() - size_.rows + 1;
  }

  // The terminal shows the view of the grid that fits, and the cursor.
  void expectTerminalShowsGrid(const std::string& where) const {
    const int viewRows = std::min<int>(rows(), size_.rows);
    const int viewColumns = std::min<int>(columns(), size_.columns);
    const int top = firstRowShown();
    int wrong = 0;
    for (int r = 1; r <= viewRows; ++r) {
      for (int c = 1; c <= viewColumns; ++c) {
        if (vt.at(r, c) != glyphCharacter(cellCharacter(top + r - 1, c)) && ++wrong <= 3) {
          ADD_FAILURE() << where << ": cell " << r << "," << c << " (grid row " << top + r - 1
                        << ") shows " << static_cast<std::uint32_t>(vt.at(r, c));
        }
      }
    }
    const int column = std::clamp(cursorColumn(), 1, static_cast<int>(columns()));
    const bool inView = column <= viewColumns;
    EXPECT_EQ(vt.cursorShown(), cursorVisible() && inView) << where;
    if (cursorVisible() && inView) {
      EXPECT_EQ(vt.row(), cursorRow() - top + 1) << where;
      EXPECT_EQ(vt.column(), column) << where;
    }
    EXPECT_TRUE(vt.regionIsWholeScreen()) << where << ": a scroll region left set";
  }

  TerminalRenderer renderer;
  VtScreen vt;
  std::string out;

 protected:
  void windowScrolling() override { renderer.windowScrolled(); }

 private:
  std::uint16_t offset(int row, int column) const {
    return static_cast<std::uint16_t>(2 * ((row - 1) * columns() + column - 1));
  }
  std::string replay() {
    std::string sent;
    sent.swap(out);
    vt.feed(sent);
    return sent;
  }
  TerminalSize size_;
};

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(TerminalRenderer, DrawsEveryByteAsItsGlyphAndNeverAControlCode) {
  RenderedPc pc;
  pc.write(1, 1, "THE DAYCOUNT-MASTER");
  const std::string bytes = allBytes();
  for (int row = 3; row <= 25; ++row) {
    pc.write(row, 1, std::string_view(bytes).substr(static_cast<std::size_t>(row * 7), 80));
  }
  pc.cursorAt(25, 80, false);
  const std::string sent = pc.update();
  EXPECT_LT(sent.find("\x1b[H\x1b[2J"), sent.find("THE")) << "the first draw clears the terminal";
  pc.expectTerminalShowsGrid("first draw");
  EXPECT_EQ(pc.update(), "") << "nothing changed, nothing sent";
}

TEST(TerminalRenderer, WindowScrollIsOneScrollOfTheRegion) {
  RenderedPc pc;
  for (int row = 1; row <= 24; ++row) pc.write(row, 1, "row " + std::to_string(row));
  pc.write(25, 1, "bottom row stays");
  pc.cursorAt(24, 7, true);
  pc.update();
  const int written = pc.vt.cellsWritten;

  pc.scroll();
  pc.write(24, 1, "new");
  pc.cursorAt(24, 4, true);
  const std::string sent = pc.update();
  pc.expectTerminalShowsGrid("after a scroll");
  EXPECT_EQ(pc.vt.scrolls, 1);
  EXPECT_EQ(pc.vt.cellsWritten - written, 3) << "only the new row's text is drawn";
  EXPECT_EQ(pc.vt.clears, 1) << "no redraw";
  EXPECT_LE(sent.size(), 30u) << sent;

  // Several scrolls before one update: one region, one line feed each.
  for (int i = 0; i < 5; ++i) pc.scroll();
  pc.update();
  pc.expectTerminalShowsGrid("after five scrolls");
  EXPECT_EQ(pc.vt.scrolls, 6);

  // More than the window has rows (keys came faster than the terminal was
  // drawn): no line feeds, only what differs from what the terminal shows.
  for (int i = 0; i < 60; ++i) {
    pc.scroll();
    pc.write(24, 1, i % 2 == 0 ? "row 24" : "row 23");
  }
  pc.update();
  pc.expectTerminalShowsGrid("after sixty scrolls");
  EXPECT_EQ(pc.vt.scrolls, 6);
}

TEST(TerminalRenderer, OneChangedCellCostsAHandfulOfBytes) {
  RenderedPc pc;
  pc.write(5, 1, "Day of the month (number, 1 to 31): ? ");
  pc.cursorAt(5, 40, true);
  pc.update();

  pc.write(5, 40, "1");  // a typed key's echo, the cursor behind it
  pc.cursorAt(5, 41, true);
  EXPECT_EQ(pc.update(), "1");

  pc.write(5, 40, " ");  // its erase: a blank, the cursor back on it
  pc.cursorAt(5, 40, true);
  EXPECT_EQ(pc.update(), "\x1b[D \x1b[D");
  pc.expectTerminalShowsGrid("erased");

  pc.write(12, 33, "\xcd");  // a cell away from the cursor
  const std::string sent = pc.update();
  pc.expectTerminalShowsGrid("one cell");
  EXPECT_LE(sent.size(), 20u) << sent;
}

TEST(TerminalRenderer, CursorShownExactlyWhenTheProgramsCursorIsVisible) {
  RenderedPc pc;
  pc.write(3, 1, "Month (number, 1 to 12): ? ");
  pc.cursorAt(3, 28, false);
  pc.update();
  pc.expectTerminalShowsGrid("invisible");
  pc.cursorAt(3, 28, true);
  pc.update();
  pc.expectTerminalShowsGrid("visible");
  // A wrap pending on the window's bottom row: the cursor word's column is
  // FFh; the cursor stands in the last column.
  pc.write(24, 1, std::string(80, 'x'));
  pc.writeBiosByte(biosCursorWordOffset, 0xFF);
  pc.writeBiosByte(biosCursorWordOffset + 1, 23);
  pc.update();
  pc.expectTerminalShowsGrid("wrap pending");
  EXPECT_EQ(pc.vt.column(), 80);
}

// A terminal of 8 rows as the dialogue goes down the grid: rows 1 to 8, then
// the 8 rows ending at the cursor's, each step one line feed and the new
// row's text, never a redraw; the window's scroll at the bottom is one
// region scroll; a cursor back at the top brings rows 1 to 8 back.
TEST(TerminalRenderer, ShortTerminalFollowsTheCursorByScrolling) {
  RenderedPc pc({80, 8});
  for (int row = 1; row <= 7; ++row) pc.write(row, 1, "line " + std::to_string(row));
  pc.cursorAt(7, 7, true);
  pc.update();
  pc.expectTerminalShowsGrid("rows 1 to 8");
  for (int row = 8; row <= 24; ++row) {
    const int scrolls = pc.vt.scrolls;
    pc.write(row, 1, "line " + std::to_string(row));
    pc.cursorAt(row, 8, true);
    const std::string sent = pc.update();
    pc.expectTerminalShowsGrid("cursor on row " + std::to_string(row));
    EXPECT_EQ(pc.vt.scrolls, scrolls + (row > 8 ? 1 : 0)) << row;
    EXPECT_LE(sent.size(), 20u) << row << ": " << ::testing::PrintToString(sent);
  }
  pc.scroll();
  pc.write(24, 1, "line 25");
  const std::string scrolled = pc.update();
  pc.expectTerminalShowsGrid("the window scrolled");
  EXPECT_LE(scrolled.size(), 30u) << ::testing::PrintToString(scrolled);
  pc.cursorAt(21, 1, true);  // three rows up: the view with it, by reverse index
  pc.update();
  pc.expectTerminalShowsGrid("three rows up");
  EXPECT_EQ(pc.vt.clears, 1) << "only the first draw cleared";
  pc.cursorAt(3, 1, true);  // further than the view has rows: drawn anew
  pc.update();
  pc.expectTerminalShowsGrid("back at the top");
  EXPECT_EQ(pc.vt.clears, 2);
}

TEST(TerminalRenderer, SmallerTerminalShowsTheViewAndGrowsBackWhole) {
  RenderedPc pc;
  for (int row = 1; row <= 25; ++row) {
    pc.write(row, 1, std::string(80, static_cast<char>('A' + row)));
  }
  pc.cursorAt(22, 70, true);
  pc.update();
  pc.resize({50, 20});
  pc.update();
  pc.expectTerminalShowsGrid("50 x 20");
  pc.scroll();  // the window's rows in view scroll as a region of the terminal's 20
  pc.write(24, 1, "after");
  pc.update();
  pc.expectTerminalShowsGrid("50 x 20, scrolled");
  pc.resize({100, 30});
  pc.update();
  pc.expectTerminalShowsGrid("100 x 30");
  pc.scroll();
  pc.update();
  pc.expectTerminalShowsGrid("100 x 30, scrolled");
}

TEST(TerminalRenderer, ReleaseLeavesTheCursorVisibleAtTheProgramsCursor) {
  RenderedPc pc;
  pc.write(20, 1, "Goodbye!");
  pc.cursorAt(21, 1, false);
  pc.update();
  pc.scroll();
  pc.cursorAt(20, 1, false);
  pc.release();
  EXPECT_TRUE(pc.vt.cursorShown());
  EXPECT_EQ(pc.vt.row(), 20);
  EXPECT_EQ(pc.vt.column(), 1);
  EXPECT_TRUE(pc.vt.regionIsWholeScreen());
  EXPECT_EQ(pc.vt.at(19, 1), U'G');
}

// The program's cursor where it ended, the terminal's size then, and where
// the terminal's cursor must stand when it is given back: whatever runs next
// starts in column 1 of a row of its own, the view (terminalView.h) holding
// the cursor's row, so that the closing lines stay in view.
TEST(TerminalRenderer, ReleaseEndsTheLineAndGivesTheCursorShapeBack) {
  struct Case {
    const char* what;
    TerminalSize terminal;
    int cursorRow, cursorColumn;  // the program's
    int row, column;              // the terminal's after the release
    int scrolls;                  // of the terminal by the line end
    int top;                      // the grid row its first row showed before the line end
  };
  const Case cases[] = {
      {"in column 1: nothing added", {80, 25}, 12, 1, 12, 1, 0, 1},
      {"after an error report", {80, 25}, 12, 24, 13, 1, 0, 1},
      {"after an error report on the last row", {80, 25}, 25, 24, 25, 1, 1, 1},
      {"24 rows: rows 1 to 24", {80, 24}, 24, 1, 24, 1, 0, 1},
      {"smaller, the cursor among its first rows", {50, 20}, 12, 24, 13, 1, 0, 1},
      {"smaller, the cursor below them: the rows ending at it", {50, 20}, 22, 24, 20, 1, 1, 3},
      {"smaller, the cursor in column 1 below them", {50, 8}, 24, 1, 8, 1, 0, 17},
      {"narrower, right of its last column", {50, 20}, 12, 70, 13, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderedPc pc;
    for (int row = 1; row <= 25; ++row) pc.write(row, 1, "row " + std::to_string(row));
    pc.write(c.cursorRow, 1, std::string(c.cursorColumn - 1, '*'));
    pc.cursorAt(24, 5, true);
    pc.update();
    EXPECT_EQ(pc.vt.cursorStyle(), 3) << "the PC's underline while the cursor shows";
    if (c.terminal.columns != 80 || c.terminal.rows != 25) {
      pc.resize(c.terminal);
      pc.update();
    }
    pc.cursorAt(c.cursorRow, c.cursorColumn, false);
    pc.release();
    EXPECT_TRUE(pc.vt.cursorShown());
    EXPECT_EQ(pc.vt.cursorStyle(), 0) << "the terminal's own shape back";
    EXPECT_EQ(pc.vt.row(), c.row);
    EXPECT_EQ(pc.vt.column(), c.column);
    EXPECT_TRUE(pc.vt.regionIsWholeScreen());
    const int viewColumns = std::min(80, c.terminal.columns);
    const int lastShown = std::min(25, c.top + c.terminal.rows - 1);
    for (int row = 1; row <= c.terminal.rows; ++row) {
      std::u32string shown, expected;
      const int gridRow = c.top + row - 1 + c.scrolls;
      for (int column = 1; column <= viewColumns; ++column) {
        shown += pc.vt.at(row, column);
        expected += gridRow > lastShown ? U' ' : glyphCharacter(pc.cellCharacter(gridRow, column));
      }
      EXPECT_EQ(shown, expected) << "row " << row;
    }
  }
}

// Random writes, fills, scrolls, cursor moves, resizes and lost terminals, one
// update after each few: the terminal always shows the grid.
TEST(TerminalRenderer, ReplayedOutputAlwaysMatchesTheGrid) {
  std::mt19937 random(20240601);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string bytes = allBytes();
  RenderedPc pc;
  for (int step = 0; step < 3000; ++step) {
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {
        const int row = pick(1, 25), column = pick(1, 80);
        pc.write(row, column, std::string_view(bytes).substr(pick(0, 200), pick(1, 81 - column)));
        break;
      }
      case 3: pc.fill(pick(1, 25), 1, 80, ' '); break;
      case 4:
      case 5: pc.scroll(); break;
      case 6: pc.cursorAt(pick(1, 25), pick(1, 80), pick(0, 1) == 1); break;
      case 7:
        if (pick(0, 9) == 0) pc.resize({pick(30, 120), pick(1, 40)});
        break;
      case 8:
        if (pick(0, 9) == 0) {
          pc.renderer.invalidate();
          pc.vt.resize(1, 1);  // whatever the terminal showed is gone
          pc.resize({80, 25});
        }
        break;
      default: break;
    }
    if (pick(0, 2) == 0) {
      pc.update();
      pc.expectTerminalShowsGrid("step " + std::to_string(step));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace daycount::platform
