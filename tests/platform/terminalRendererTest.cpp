/*
 * Checks what a terminal renderer sends by replaying it: the bytes of an update go into a small
 * model terminal, whose cells and cursor are then held against the PC's text grid. A test changes
 * the grid and cursor through RenderedPc, calls update() or release(), and compares. Window
 * scrolls reach the renderer through a hook of the PC model, ahead of the update that draws them.
 * Both the renderer and the model terminal keep their state from one update to the next, so a
 * wrong idea of what is already shown turns up as a differing cell. Several tests also bound
 * bytes, characters or clears, since a full redraw would give the right picture too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/codePage437.h"
#include "platform/memoryPlatform.h"
#include "platform/terminalRenderer.h"

namespace daycount::platform {
namespace {

// A tiny VT terminal: exactly the sequences a renderer may send, with
// xterm's behaviour; anything else, a control code above all, is a failure.
class VtScreen {
 public:
  VtScreen(int columns, int rows) { resize(columns, rows); }

  // Keeps the top-left part both sizes share, blanks the rest and makes the region the whole
  // screen again. The copy must come before columns_ and rows_ change, because at() finds the old
  // cells with them; in the constructor both are still 0, so nothing is copied.
  void resize(int columns, int rows) {
    std::vector<char32_t> cells(static_cast<std::size_t>(columns * rows), U' ');
    for (int r = 0; r < std::min(rows, rows_); ++r) {
      for (int c = 0; c < std::min(columns, columns_); ++c)
        cells[r * columns + c] = at(r + 1, c + 1);
    }
    columns_ = columns;
    rows_ = rows;
    cells_ = std::move(cells);
    top_ = 1;
    bottom_ = rows;
    row_ = std::min(row_, rows);
    column_ = std::min(column_, columns);
  }

  // Cursor, region and pending wrap last from one call to the next, but a sequence or a UTF-8
  // character must lie whole within one call.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      // Unsigned, because with a signed char the bytes from 80h up would be negative and count as
      // control codes.
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (b == '\n') {
        lineFeed();
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control code " << int(b) << " sent to the terminal";
        ++i;
      } else {
        i = character(bytes, i);
      }
    }
  }

  // Rows and columns count from 1 and are not checked; with 80 columns, row 2, column 1 is cell
  // 80.
  char32_t at(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorShown() const { return cursorShown_; }
  bool regionIsWholeScreen() const { return top_ == 1 && bottom_ == rows_; }

  int scrolls = 0;       // scrolls of the region by LF on its bottom row
  int cellsWritten = 0;  // characters written
  int clears = 0;        // CSI 2 J

 private:
  // Takes the index behind the ESC and returns the index behind the final byte, where feed() goes
  // on.
  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC without [";
      return i;
    }
    std::string parameters;
    for (++i; i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F; ++i) parameters += bytes[i];
    if (i >= bytes.size()) {
      ADD_FAILURE() << "a sequence cut off";
      return i;
    }
    const char final = bytes[i];
    std::vector<int> numbers;
    // An empty parameter becomes 0, which number() turns into the default: ";24" gives 0 and 24,
    // so a region of rows 1 to 24. Without a semicolon left, find() is cut to the length, and
    // `from` then passes the end and stops the loop.
    if (parameters.empty() || parameters[0] != '?') {
      std::size_t from = 0;
      while (from <= parameters.size() && !parameters.empty()) {
        const std::size_t semicolon = std::min(parameters.find(';', from), parameters.size());
        numbers.push_back(semicolon == from ? 0
                                            : std::stoi(parameters.substr(from, semicolon - from)));
        from = semicolon + 1;
      }
    }
    const auto number = [&](std::size_t k, int fallback) {
      return k < numbers.size() && numbers[k] != 0 ? numbers[k] : fallback;
    };
    // A sequence cancels a pending wrap, so a character that follows without a cursor move
    // overwrites the last column.
    wrapPending_ = false;
    if (final == 'H') {
      row_ = std::clamp(number(0, 1), 1, rows_);
      column_ = std::clamp(number(1, 1), 1, columns_);
    } else if (final == 'J' && parameters == "2") {
      std::fill(cells_.begin(), cells_.end(), U' ');
      ++clears;
    } else if (final == 'K' && parameters.empty()) {
      for (int c = column_; c <= columns_; ++c) cell(row_, c) = U' ';
    } else if (final == 'r') {
      top_ = number(0, 1);
      bottom_ = number(1, rows_);
      EXPECT_LT(top_, bottom_);
      EXPECT_LE(bottom_, rows_) << "a scroll region beyond the terminal";
      // Setting a region also homes the cursor, so the renderer has to place it again afterwards.
      row_ = column_ = 1;
    } else if ((final == 'h' || final == 'l') && parameters == "?25") {
      cursorShown_ = final == 'h';
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << parameters << final;
    }
    return i + 1;
  }

  std::size_t character(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length, and the mask keeps its payload bits. E2 96 91 has length 3:
    // E2 & 0F is 2, then 16h and 11h are shifted in, giving U+2591.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      // at() throws if the character is cut off by the end of the bytes.
      const auto next = static_cast<unsigned char>(bytes.at(i + k));
      EXPECT_EQ(next & 0xC0, 0x80) << "broken UTF-8";
      c = c << 6 | (next & 0x3F);
    }
    // The wrap put off by the last column happens now, before the character is stored; on the
    // region's bottom row it scrolls.
    if (wrapPending_) {
      column_ = 1;
      lineFeed();
    }
    cell(row_, column_) = c;
    ++cellsWritten;
    // The cursor stays in the last column: 80 characters fill row 25 without a scroll, and an 81st
    // would cause one.
    if (column_ == columns_) {
      wrapPending_ = true;
    } else {
      ++column_;
    }
    return i + static_cast<std::size_t>(length);
  }

  // The column is kept, as a line feed does not return to column 1. Below the region, on the
  // screen's last row, nothing moves.
  void lineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) {
        for (int c = 1; c <= columns_; ++c) cell(r, c) = at(r + 1, c);
      }
      for (int c = 1; c <= columns_; ++c) cell(bottom_, c) = U' ';
      ++scrolls;
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  char32_t& cell(int row, int column) { return cells_[(row - 1) * columns_ + column - 1]; }

  int columns_ = 0, rows_ = 0;
  std::vector<char32_t> cells_;
  int row_ = 1, column_ = 1;
  // Both rows belong to the region, counted from 1.
  int top_ = 1, bottom_ = 1;
  bool wrapPending_ = false;
  bool cursorShown_ = true;
};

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
  // Sends nothing by itself; the new size shows in the next update. size_ has to follow, since the
  // comparison takes its view from it.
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
    // The blank row comes after the copy, or it would be copied into row 23. Row 25 lies outside
    // the 23 rows moved.
    moveCells(colourTextSegment, 0, offset(2, 1), static_cast<std::uint16_t>(23 * columns()));
    fill(24, 1, columns(), ' ');
  }
  void cursorAt(int row, int column, bool visible) {
    // The position is counted from 0 here, from 1 in the tests.
    setCursorPosition(0, static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1));
    setCursorShape(visible ? 0x0607 : 0x2607);
  }

  // The terminal shows the top-left part of the grid that fits, and the cursor.
  void expectTerminalShowsGrid(const std::string& where) const {
    const int viewRows = std::min<int>(rows(), size_.rows);
    const int viewColumns = std::min<int>(columns(), size_.columns);
    int wrong = 0;
    for (int r = 1; r <= viewRows; ++r) {
      for (int c = 1; c <= viewColumns; ++c) {
        // A wrong screen reports its first three cells and no more.
        if (vt.at(r, c) != glyphCharacter(cellCharacter(r, c)) && ++wrong <= 3) {
          ADD_FAILURE() << where << ": cell " << r << "," << c << " shows "
                        << static_cast<std::uint32_t>(vt.at(r, c));
        }
      }
    }
    // The cursor's column can lie beyond the row while a wrap is pending, so it is brought into
    // the grid first and then tested against the view: column 80 is out of view on a 50-column
    // terminal.
    const int column = std::clamp(cursorColumn(), 1, static_cast<int>(columns()));
    const bool inView = cursorRow() <= viewRows && column <= viewColumns;
    EXPECT_EQ(vt.cursorShown(), cursorVisible() && inView) << where;
    if (cursorVisible() && inView) {
      EXPECT_EQ(vt.row(), cursorRow()) << where;
      EXPECT_EQ(vt.column(), column) << where;
    }
    EXPECT_TRUE(vt.regionIsWholeScreen()) << where << ": a scroll region left set";
  }

  TerminalRenderer renderer;
  VtScreen vt;
  std::string out;

 protected:
  // While the base class is being constructed its own version runs, so the renderer is not used
  // before it exists.
  void windowScrolling() override { renderer.windowScrolled(); }

 private:
  // A cell takes two bytes: with 80 columns, row 2, column 1 is at 160.
  std::uint16_t offset(int row, int column) const {
    return static_cast<std::uint16_t>(2 * ((row - 1) * columns() + column - 1));
  }
  std::string replay() {
    std::string sent;
    // Leaves `out` empty, so the next update's bytes are not mixed with these.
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
  // Row 25 is full to its last cell: a character sent straight after that cell would wrap and
  // scroll the whole screen.
  pc.cursorAt(25, 80, false);
  const std::string sent = pc.update();
  EXPECT_EQ(sent.rfind("\x1b[H\x1b[2J", 0), 0u) << "the first draw clears the terminal";
  pc.expectTerminalShowsGrid("first draw");
  EXPECT_EQ(pc.update(), "") << "nothing changed, nothing sent";
}

TEST(TerminalRenderer, WindowScrollIsOneScrollOfTheRegion) {
  RenderedPc pc;
  for (int row = 1; row <= 24; ++row) pc.write(row, 1, "row " + std::to_string(row));
  pc.write(25, 1, "bottom row stays");
  pc.cursorAt(24, 7, true);
  pc.update();
  // The first draw is counted too, so the scroll is measured from here.
  const int written = pc.vt.cellsWritten;

  pc.scroll();
  pc.write(24, 1, "new");
  pc.cursorAt(24, 4, true);
  const std::string sent = pc.update();
  pc.expectTerminalShowsGrid("after a scroll");
  EXPECT_EQ(pc.vt.scrolls, 1);
  EXPECT_EQ(pc.vt.cellsWritten - written, 3) << "only the new row's text is drawn";
  EXPECT_EQ(pc.vt.clears, 1) << "no redraw";
  // Enough for setting a region, a move, a line feed, resetting the region, a move and the text,
  // say 7 + 5 + 1 + 3 + 5 + 3 = 24 bytes, but not for a row drawn again.
  EXPECT_LE(sent.size(), 30u) << sent;

  // Several scrolls before one update: one region, one line feed each.
  for (int i = 0; i < 5; ++i) pc.scroll();
  pc.update();
  pc.expectTerminalShowsGrid("after five scrolls");
  EXPECT_EQ(pc.vt.scrolls, 6);
}

TEST(TerminalRenderer, OneChangedCellCostsAHandfulOfBytes) {
  RenderedPc pc;
  pc.write(5, 1, "Day of the month (number, 1 to 31): ? ");
  pc.cursorAt(5, 40, true);
  pc.update();

  pc.write(5, 40, "1");  // a typed key's echo, the cursor behind it
  pc.cursorAt(5, 41, true);
  // The terminal's cursor already stands at 5,40 and writing moves it to 41, so the digit alone is
  // enough.
  EXPECT_EQ(pc.update(), "1");

  pc.write(12, 33, "\xcd");  // a cell away from the cursor
  const std::string sent = pc.update();
  pc.expectTerminalShowsGrid("one cell");
  // A move to 12,33 takes 8 bytes, the glyph 3 and the move back to 5,41 another 7, 18 in all;
  // hiding and showing the cursor as well would exceed the limit.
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
  // The low byte is the column, the high byte the row from 0, so 23 is row 24.
  pc.writeBiosByte(biosCursorWordOffset, 0xFF);
  pc.writeBiosByte(biosCursorWordOffset + 1, 23);
  pc.update();
  pc.expectTerminalShowsGrid("wrap pending");
  EXPECT_EQ(pc.vt.column(), 80);
}

TEST(TerminalRenderer, SmallerTerminalShowsTheTopLeftPartAndGrowsBackWhole) {
  RenderedPc pc;
  for (int row = 1; row <= 25; ++row) {
    // Each row has its own letter, B to Z, so a row drawn in the wrong place is noticed.
    pc.write(row, 1, std::string(80, static_cast<char>('A' + row)));
  }
  // Outside 50 x 20 in both directions: the cursor must be hidden there and come back at 100 x 30.
  pc.cursorAt(22, 70, true);
  pc.update();
  pc.resize({50, 20});
  pc.update();
  pc.expectTerminalShowsGrid("50 x 20");
  pc.scroll();  // the region does not fit in 20 rows: the rows are drawn anew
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
  RenderedPc untouched;
  EXPECT_EQ(untouched.release(), "") << "nothing drawn, nothing given back";

  RenderedPc pc;
  pc.write(20, 1, "Goodbye!");
  pc.cursorAt(21, 1, false);
  pc.update();
  // This scroll has had no update, so release() must draw it: the G moves from row 20 to row 19.
  pc.scroll();
  pc.cursorAt(20, 1, false);
  pc.release();
  EXPECT_TRUE(pc.vt.cursorShown());
  EXPECT_EQ(pc.vt.row(), 20);
  EXPECT_EQ(pc.vt.column(), 1);
  EXPECT_TRUE(pc.vt.regionIsWholeScreen());
  EXPECT_EQ(pc.vt.at(19, 1), U'G');
}

// Random writes, fills, scrolls, cursor moves, resizes and lost terminals, one
// update after each few: the terminal always shows the grid.
TEST(TerminalRenderer, ReplayedOutputAlwaysMatchesTheGrid) {
  // A fixed seed, so that a failing step can be run again.
  std::mt19937 random(20240601);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string bytes = allBytes();
  RenderedPc pc;
  for (int step = 0; step < 600; ++step) {
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {
        const int row = pick(1, 25), column = pick(1, 80);
        // The length keeps the write within its row: at most 80 bytes from column 1, one from
        // column 80.
        pc.write(row, column, std::string_view(bytes).substr(pick(0, 200), pick(1, 81 - column)));
        break;
      }
      case 3:
        pc.fill(pick(1, 25), 1, 80, ' ');
        break;
      case 4:
      case 5:
        pc.scroll();
        break;
      case 6:
        pc.cursorAt(pick(1, 24), pick(1, 80), pick(0, 1) == 1);
        break;
      case 7:
        if (pick(0, 9) == 0) pc.resize({pick(30, 120), pick(10, 40)});
        break;
      case 8:
        if (pick(0, 9) == 0) {
          pc.renderer.invalidate();
          // Just cell 1,1 survives this, so what the renderer fails to send again shows as a
          // blank.
          pc.vt.resize(1, 1);  // whatever the terminal showed is gone
          pc.resize({80, 25});
        }
        break;
      default:
        break;
    }
    // About two steps in three go without an update, so writes, scrolls and resizes pile up and
    // must be drawn together.
    if (pick(0, 2) == 0) {
      pc.update();
      pc.expectTerminalShowsGrid("step " + std::to_string(step));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace daycount::platform
