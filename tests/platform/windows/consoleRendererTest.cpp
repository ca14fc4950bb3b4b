#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memoryPlatform.h"
#include "platform/windows/consoleRenderer.h"
#include "tests/support/pcScreen.h"

namespace daycount::platform {
namespace {

using testing::writeAt;

// What the renderer asked of the console, one entry a call.
class RecordedScreen final : public ConsoleScreen {
 public:
  void clear() override { calls.push_back("clear"); }
  void writeCells(int row, int column, const CHAR_INFO* cells, int count) override {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char16_t>(cells[i].Char.UnicodeChar);
      EXPECT_EQ(cells[i].Attributes, 7) << "light grey on black";
    }
    calls.push_back("cells " + std::to_string(row) + "," + std::to_string(column) + " " +
                    std::to_string(count));
    written.push_back(text);
  }
  void placeCursor(int row, int column) override {
    calls.push_back("cursor " + std::to_string(row) + "," + std::to_string(column));
  }
  void showCursor(bool shown) override { calls.push_back(shown ? "show" : "hide"); }

  std::vector<std::string> calls;
  std::vector<std::u16string> written;
};

ScreenImage imageWithCursor(const PcMachine& host, int row, int column, bool visible) {
  ScreenImage image = screenImageOf(host);
  image.cursorRow = row;
  image.cursorColumn = column;
  image.cursorVisible = visible;
  return image;
}

class ConsoleRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { host.fillCells(colourTextSegment, 0, 80 * 25, ' ', 7); }
  MemoryPlatform host;
  RecordedScreen screen;
};

// The first update clears the window; after it only the cells that changed
// are written, each row's changes as one run, glyphs of code page 437.
TEST_F(ConsoleRendererTest, WritesOnlyWhatChanged) {
  ConsoleRenderer renderer({80, 25});
  writeAt(host, 1, 1, "AB\x01");
  renderer.update(imageWithCursor(host, 1, 4, false), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"clear", "cells 1,1 3", "hide"}));
  EXPECT_EQ(screen.written.back(), u"AB☺");

  screen.calls.clear();
  writeAt(host, 1, 2, "X");
  writeAt(host, 1, 5, "Y");
  writeAt(host, 3, 80, "\x0d");
  renderer.update(imageWithCursor(host, 1, 4, false), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"cells 1,2 4", "cells 3,80 1"}));
  EXPECT_EQ(screen.written[1], u"X☺ Y") << "the unchanged cells inside the run go along";
  EXPECT_EQ(screen.written[2], u"♪");

  screen.calls.clear();
  renderer.update(imageWithCursor(host, 1, 4, false), screen);
  EXPECT_TRUE(screen.calls.empty()) << "nothing changed, nothing sent";
}

// The cursor is shown exactly while the program's is visible and in the
// window; a cursor waiting to wrap after the last column stays on it.
TEST_F(ConsoleRendererTest, CursorShownExactlyWhileVisibleAndInTheWindow) {
  ConsoleRenderer renderer({80, 25});
  renderer.update(imageWithCursor(host, 6, 72, true), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"clear", "cursor 6,72", "show"}));
  screen.calls.clear();
  renderer.update(imageWithCursor(host, 6, 81, true), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"cursor 6,80"}));
  screen.calls.clear();
  renderer.update(imageWithCursor(host, 6, 80, false), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"hide"}));

  ConsoleRenderer narrow({40, 25});
  screen.calls.clear();
  narrow.update(imageWithCursor(host, 6, 72, true), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"clear", "hide"})) << "outside the window";
}

// A window smaller than the grid shows its columns from the left and, with
// the cursor on row 1, its first rows; growing it back redraws the grid whole.
TEST_F(ConsoleRendererTest, SmallerWindowShowsTheTopLeftAndAResizeRedraws) {
  ConsoleRenderer renderer({40, 10});
  writeAt(host, 2, 35, "0123456789");
  writeAt(host, 12, 1, "hidden");
  renderer.update(imageWithCursor(host, 1, 1, false), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"clear", "cells 2,35 6", "hide"}));
  EXPECT_EQ(screen.written.back(), u"012345");

  screen.calls.clear();
  renderer.resize({80, 25});
  renderer.update(imageWithCursor(host, 1, 1, false), screen);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"clear", "cells 2,35 10", "cells 12,1 6"}));
}

// A window of 8 rows shows rows 1 to 8 while the cursor's row is among them,
// then the 8 rows ending at it; a view that moved rewrites only the window
// rows whose cells differ.
TEST_F(ConsoleRendererTest, ShortWindowFollowsTheCursorsRow) {
  ConsoleRenderer renderer({80, 8});
  for (int row = 1; row <= 10; ++row) writeAt(host, row, 1, "row " + std::to_string(row));
  renderer.update(imageWithCursor(host, 8, 6, true), screen);
  EXPECT_EQ(screen.calls.front(), "clear");
  EXPECT_EQ(screen.written.back(), u"row 8");
  EXPECT_EQ(screen.calls.back(), "show");

  screen.calls.clear();
  screen.written.clear();
  renderer.update(imageWithCursor(host, 10, 7, true), screen);
  // Window row 1 showed "row 1" and shows "row 3": only the digit differs.
  EXPECT_EQ(screen.written,
            (std::vector<std::u16string>{u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"}));
  EXPECT_EQ(screen.calls.front(), "cells 1,5 1");
  EXPECT_EQ(screen.calls.back(), "cursor 8,7") << "the cursor on the window's last row";

  screen.calls.clear();
  renderer.update(imageWithCursor(host, 10, 7, true), screen);
  EXPECT_TRUE(screen.calls.empty());
}

// At the end the cursor shows where the program's stood; the line is still
// to be ended unless that is the first column of a row in the window.
TEST_F(ConsoleRendererTest, ReleaseLeavesTheCursorAtTheProgramsCursor) {
  struct Case {
    int row, column;
    TerminalSize window;
    std::string placed;
    bool endLine;
  };
  const Case cases[] = {
      {23, 1, {80, 25}, "cursor 23,1", false},
      {1, 24, {80, 25}, "cursor 1,24", true},
      {24, 1, {80, 20}, "cursor 20,1", false},  // the view ends at the cursor's row
      {10, 30, {80, 8}, "cursor 8,30", true},
      {12, 70, {50, 25}, "cursor 12,50", true},  // beyond a narrower window
  };
  for (const Case& c : cases) {
    ConsoleRenderer renderer(c.window);
    RecordedScreen out;
    EXPECT_EQ(renderer.release(imageWithCursor(host, c.row, c.column, false), out), c.endLine);
    ASSERT_GE(out.calls.size(), 2u);
    EXPECT_EQ(out.calls[out.calls.size() - 2], c.placed);
    EXPECT_EQ(out.calls.back(), "show");
  }
}

}  // namespace
}  // namespace daycount::platform
