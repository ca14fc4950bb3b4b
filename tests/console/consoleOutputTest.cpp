/*
 * Checks console output against a simulated screen: where text lands, when the window scrolls, and
 * what the cursor, the BIOS data area and the palette hold afterwards. A test brings a
 * ConsoleFixture to a known place, writes through its console, and then reads cells and call
 * counts back from its host. The counters run on from the start of the host, so most tests note
 * them just before the step they measure. Rows 1 to 24 form the scrolling window and row 25 stays
 * outside it. The last tests turn to display detection and to the writer that waits for the
 * retrace.
 */
#include "console/consoleOutput.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/consoleFixture.h"

namespace daycount {
namespace {

using testing::bytesOf;
using testing::ConsoleFixture;
using testing::inMode;

// Brings the cursor to (row, 1) of a cleared screen.
void goToRow(ConsoleFixture& f, int row) {
  f.console.clearScreen();
  // Row 1 needs no line end, and row 24 needs 23 of them, which is the most that can be done
  // without scrolling the window.
  for (int r = 1; r < row; ++r) f.console.endLine();
}

TEST(ConsoleOutput, ItemsStartOnANewLineOnlyWhenTheyFitThere) {
  struct Case {
    const char* label;
    std::uint8_t mode;
    int startColumn;
    int length;
    int textRow, textColumn;
    int cursorRow, cursorColumn;
    int stores;  // one per row the item touches
  };
  // An item moves to the next row if it would pass the row's end there but fits into a row of its
  // own. At column 70, 20 bytes would end in column 89, so they move; 11 bytes end in column 80
  // and stay. 81 bytes fit no row, so they start at once: 11 on row 1 and 70 on row 2, which
  // leaves the cursor in column 71.
  const Case cases[] = {
      {"20 bytes at column 70 move to the next row", 3, 70, 20, 2, 1, 2, 21, 1},
      {"11 bytes at column 70 fill the row", 3, 70, 11, 1, 70, 2, 1, 1},
      {"81 bytes at column 70 start there and wrap", 3, 70, 81, 1, 70, 2, 71, 2},
      {"a 9-byte number at column 75 moves", 3, 75, 9, 2, 1, 2, 10, 1},
      {"a 4-byte number at column 75 stays", 3, 75, 4, 1, 75, 1, 79, 1},
      {"80 bytes at column 2 take a whole row", 3, 2, 80, 2, 1, 3, 1, 1},
      {"200 bytes at column 70 over four rows", 3, 70, 200, 1, 70, 4, 30, 4},
      {"40 columns: 10 bytes at column 35 move", 1, 35, 10, 2, 1, 2, 11, 1},
      {"40 columns: 6 bytes at column 35 fill the row", 1, 35, 6, 1, 35, 2, 1, 1},
      {"40 columns: 40 bytes at column 2 move", 1, 2, 40, 2, 1, 3, 1, 1},
      {"40 columns: 41 bytes at column 1 wrap", 1, 1, 41, 1, 1, 2, 2, 2},
      {"40 columns: 50 bytes at column 40 wrap", 0, 40, 50, 1, 40, 3, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFixture f(inMode(c.mode));
    f.console.clearScreen();
    f.write(bytesOf('a', c.startColumn - 1));
    // Noted after the bytes of 'a' are written, so that their store does not count towards the
    // item.
    const int storesBefore = f.host.storeCalls;
    std::string item;
    for (int i = 0; i < c.length; ++i) item.push_back(static_cast<char>('A' + i % 26));
    f.writeItem(item);
    EXPECT_EQ(f.cellsFrom(c.textRow, c.textColumn, c.length), item);
    const std::string before = bytesOf('a', c.startColumn - 1);
    // When the item has moved, row 1 must hold the filler alone. Otherwise the item stands on the
    // same row, so just the part before it is compared.
    if (c.textRow == 2) {
      EXPECT_EQ(f.host.rowText(1), before);
    } else {
      EXPECT_EQ(f.host.rowText(1).substr(0, before.size()), before);
    }
    f.expectCursor(c.cursorRow, c.cursorColumn);
    EXPECT_EQ(f.host.storeCalls - storesBefore, c.stores);
    // Even the longest case ends on row 4, far from the window's last row.
    EXPECT_EQ(f.host.scrolls, 0);
  }
}

TEST(ConsoleOutput, AnItemIsWrittenTheSameWithTheCursorHiddenOrShown) {
  struct Case {
    const char* label;
    bool shown;
    int length;  // from column 70
    int cursorRow, cursorColumn;
    int positionCalls;  // a shown cursor is told its place by the call
  };
  const Case cases[] = {
      {"hidden, ending before the row's last cell", false, 10, 1, 80, 0},
      {"hidden, filling the row", false, 11, 2, 1, 0},
      {"shown, ending before the row's last cell", true, 10, 1, 80, 1},
      {"shown, filling the row", true, 11, 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFixture f;
    f.console.clearScreen();
    f.write(bytesOf('a', 69));
    if (c.shown) {
      // The console's own record and the host's cursor are set together. The console is expected
      // to go by its record when it decides whether to bring the cursor back after a write.
      f.console.state().cursorShape = 0x0607;
      f.host.setCursorShape(0x0607);
    }
    // Both counters are read after the shape has been set, so the preparation is left out of the
    // differences below.
    const int storesBefore = f.host.storeCalls;
    const int positionCalls = f.host.positionCalls;
    const std::string item = bytesOf('i', c.length);
    // This goes to writeFitted directly, without the fit rule. 69 bytes stand in the row, so at
    // most 11 more fit, and neither length here passes that.
    f.console.writeFitted(reinterpret_cast<const std::uint8_t*>(item.data()),
                          static_cast<std::uint16_t>(item.size()));
    EXPECT_EQ(f.host.rowText(1), bytesOf('a', 69) + item);
    f.expectCursor(c.cursorRow, c.cursorColumn);
    // The BIOS data area keeps the cursor zero-based, the column in byte 50h and the row in byte
    // 51h.
    EXPECT_EQ(f.host.readBiosByte(0x50), c.cursorColumn - 1);
    EXPECT_EQ(f.host.readBiosByte(0x51), c.cursorRow - 1);
    // A cell takes two bytes, character and attribute. The cursor at (1, 80) gives 2 * 79 = 158,
    // and at (2, 1) it gives 2 * 80 = 160.
    EXPECT_EQ(f.console.state().cellAddress, 2 * (80 * (c.cursorRow - 1) + c.cursorColumn - 1));
    EXPECT_EQ(f.host.storeCalls - storesBefore, 1);
    EXPECT_EQ(f.host.positionCalls - positionCalls, c.positionCalls);
    EXPECT_EQ(f.host.callsWithCursorShown, 0);
    EXPECT_EQ(f.host.cursorVisible(), c.shown);
  }
}

TEST(ConsoleOutput, ALineEndAfterAFullRowLeavesOneEmptyRow) {
  ConsoleFixture f;
  f.console.clearScreen();
  f.write(bytesOf('a', 69));
  f.writeItem(bytesOf('b', 11));
  // Filling row 1 has already brought the cursor to row 2. The line end below is therefore a
  // second step down, and row 2 stays empty.
  f.expectCursor(2, 1);
  f.console.endLine();
  f.expectCursor(3, 1);
  f.writeItem("next");
  EXPECT_EQ(f.host.rowText(1), bytesOf('a', 69) + bytesOf('b', 11));
  EXPECT_EQ(f.host.rowText(2), "");
  EXPECT_EQ(f.host.rowText(3), "next");
}

TEST(ConsoleOutput, APendingWrapOnTheLastWindowRowScrollsOnlyWhenNeeded) {
  const std::string full = bytesOf('w', 80);
  // In the expected rows a text starting with 'w' stands for the whole row of 80 bytes written
  // first, and one starting with 'v' for the row written by the third case.
  struct Case {
    const char* label;
    std::function<void(ConsoleFixture&)> then;
    const char* row22;
    const char* row23;
    const char* row24;
    int cursorRow, cursorColumn;
    int scrolls;
  };
  // The full row starts on row 24, and each scroll lifts it by one. A line end first carries out
  // the pending wrap and then its own step, so the row ends on 22 after two scrolls. The 80 bytes
  // of 'v' need one scroll, fill row 24 and leave a new wrap pending, which is why the cursor
  // column is 0 again.
  const Case cases[] = {
      {"the next byte scrolls once and lands in column 1",
       [](ConsoleFixture& f) { f.console.writeChar('x'); }, "", "w", "x", 24, 2, 1},
      {"a line end scrolls twice", [](ConsoleFixture& f) { f.console.endLine(); }, "w", "", "", 24,
       1, 2},
      {"an item of a whole row fits behind it and wraps again",
       [](ConsoleFixture& f) { f.writeItem(bytesOf('v', 80)); }, "", "w", "v", 24, 0, 1},
      {"the rest of a longer run scrolls at once", [](ConsoleFixture& f) { f.write("yz"); }, "",
       "w", "yz", 24, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFixture f;
    goToRow(f, 24);
    f.write(full);
    // Nothing scrolled yet; the cursor shows on the cell just written.
    EXPECT_EQ(f.host.scrolls, 0);
    // Column 0 in the state marks a wrap that is still pending. The host's cursor cannot stand
    // there, so it is expected on column 80, the last cell written.
    EXPECT_EQ(f.console.state().cursorColumn, 0);
    EXPECT_EQ(f.host.cursorRow(), 24);
    EXPECT_EQ(f.host.cursorColumn(), 80);
    EXPECT_EQ(f.host.rowText(24), full);

    c.then(f);
    const auto expectRow = [&](int row, const char* text) {
      // The shorthand is expanded by the first character alone. An empty text is fine, as *text is
      // then the closing zero and the text is used as it is.
      const std::string expected = *text == 'w' ? full : *text == 'v' ? bytesOf('v', 80) : text;
      EXPECT_EQ(f.host.rowText(row), expected) << "row " << row;
    };
    expectRow(22, c.row22);
    expectRow(23, c.row23);
    expectRow(24, c.row24);
    // The row below the window must stay blank, however often the window scrolls.
    EXPECT_EQ(f.host.rowText(25), "");
    EXPECT_EQ(f.console.state().cursorRow, c.cursorRow);
    // Compared with the state itself, because the third case ends in column 0, where state and
    // visible cursor differ.
    EXPECT_EQ(f.console.state().cursorColumn, c.cursorColumn);
    EXPECT_EQ(f.host.scrolls, c.scrolls);
  }
}

TEST(ConsoleOutput, ALineEndOnTheLastWindowRowScrollsOnceWithTheCursorHiddenOrShown) {
  struct Case {
    const char* label;
    bool shown;
    int positionCalls;  // a shown cursor is told the new place by the call, twice
  };
  const Case cases[] = {
      {"hidden, as while output runs", false, 0},
      {"shown, as while an answer is typed", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFixture f;
    goToRow(f, 24);
    f.write("last");
    if (c.shown) {
      // Set after the text is written, so the line end is the first output made with the cursor
      // shown.
      f.console.state().cursorShape = 0x0607;
      f.host.setCursorShape(0x0607);
    }
    const int positionCalls = f.host.positionCalls;
    f.console.endLine();
    // One scroll moves the text from row 24 to row 23, and the cursor stays on the emptied row 24.
    EXPECT_EQ(f.host.rowText(23), "last");
    EXPECT_EQ(f.host.rowText(24), "");
    EXPECT_EQ(f.host.scrolls, 1);
    f.expectCursor(24, 1);
    EXPECT_EQ(f.host.readBiosByte(0x50), 0);   // column - 1
    EXPECT_EQ(f.host.readBiosByte(0x51), 23);  // row - 1
    EXPECT_EQ(f.host.positionCalls - positionCalls, c.positionCalls);
    EXPECT_EQ(f.host.callsWithCursorShown, 0);
    EXPECT_EQ(f.host.cursorVisible(), c.shown);
  }
}

TEST(ConsoleOutput, LongOutputScrollsTheWindowAndNeverTheBottomRow) {
  ConsoleFixture f;
  f.console.clearScreen();
  const std::uint8_t status[] = {'k', 'e', 'e', 'p'};
  // The offset 2 * 80 * 24 = 3840 is the first cell of row 25. The attribute differs from the
  // console's 7, so a change of colour there would show as well.
  f.host.storeCells(0xB800, 2 * 80 * 24, status, 4, 0x70);  // something on row 25
  const int storesBefore = f.host.storeCalls;
  for (int line = 1; line <= 30; ++line) {
    f.writeItem("line " + std::to_string(line));
    f.console.endLine();
  }
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(f.host.rowText(row), "line " + std::to_string(row + 7)) << row;
  }
  EXPECT_EQ(f.host.rowText(24), "");
  EXPECT_EQ(f.host.rowText(25), "keep");
  EXPECT_EQ(f.host.cellAttribute(25, 1), 0x70);
  EXPECT_EQ(f.host.scrolls, 7);
  // There is one store for each item; neither line ends nor scrolls add to this count.
  EXPECT_EQ(f.host.storeCalls - storesBefore, 30);
  f.expectCursor(24, 1);
}

TEST(ConsoleOutput, ControlBytesAreCharactersOfOneCellEach) {
  ConsoleFixture f;
  f.console.clearScreen();
  // Bell, backspace, tab, line feed and carriage return stand between two letters. If one of them
  // were acted on, the letter 'b' would miss column 7 or row 2 would not stay empty.
  const std::uint8_t bytes[] = {'a', 7, 8, 9, 10, 13, 'b'};
  f.console.writeRun(bytes, sizeof bytes);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.host.cellCharacter(1, i + 1), bytes[i]) << i;
  EXPECT_EQ(f.host.cellAttribute(1, 4), 7);
  EXPECT_EQ(f.host.rowText(2), "");
  f.expectCursor(1, 8);
}

TEST(ConsoleOutput, LengthsAreTakenModulo32768) {
  const std::string text = bytesOf('z', 20);
  // There are just 20 bytes behind this pointer. The larger lengths rely on the console dropping
  // the top bit before it reads: 8003h becomes 3 and 8014h becomes 20.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Case {
    const char* label;
    std::uint16_t length;
    bool fitFirst;
    const char* row1;
    const char* row2;
    int cursorRow, cursorColumn;
  };
  // Every case starts at (1, 70), behind 69 bytes of 'a'.
  const Case cases[] = {
      {"zero writes nothing", 0, false, "", "", 1, 70},
      {"32768 is zero", 0x8000, false, "", "", 1, 70},
      {"32771 writes 3 bytes", 0x8003, false, "zzz", "", 1, 73},
      {"the fit rule sees 20 in 32788", 0x8014, true, "", "zzzzzzzzzzzzzzzzzzzz", 2, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFixture f;
    f.console.clearScreen();
    f.write(bytesOf('a', 69));
    const int positionCalls = f.host.positionCalls;
    // fitLine must apply the same reduction as writeRun. 20 bytes at column 70 would end in column
    // 89, so the cursor moves to row 2; taken as 32788 the length would fit no row and the text
    // would start on row 1.
    if (c.fitFirst) f.console.fitLine(c.length);
    f.console.writeRun(bytes, c.length);
    EXPECT_EQ(f.host.rowText(1), bytesOf('a', 69) + c.row1);
    EXPECT_EQ(f.host.rowText(2), c.row2);
    f.expectCursor(c.cursorRow, c.cursorColumn);
    // The cursor is hidden here, so moving it needs no position call, whatever the length.
    EXPECT_EQ(f.host.positionCalls, positionCalls);
  }
  // Not even a visible cursor is touched by a zero-length run.
  ConsoleFixture f;
  f.console.state().cursorShape = 0x0607;
  f.host.setCursorShape(0x0607);
  const int positionCalls = f.host.positionCalls;
  f.console.writeRun(bytes, 0);
  EXPECT_EQ(f.host.positionCalls, positionCalls);
  EXPECT_EQ(f.host.cursorShape(), 0x0607);
}

TEST(ConsoleOutput, ClearScreenBlanksEveryRowAndEndsAPendingWrap) {
  ConsoleFixture f;
  for (int row = 1; row <= 25; ++row) {
    // All 25 rows are filled, row 25 included, with a character and an attribute that clearing
    // must replace. A row is 160 bytes long, so row 2 starts at offset 160.
    f.host.fillCells(0xB800, static_cast<std::uint16_t>(160 * (row - 1)), 80, '#', 0x1F);
  }
  goToRow(f, 1);  // clears once
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
      ASSERT_EQ(f.host.cellCharacter(row, column), ' ') << row << "," << column;
      ASSERT_EQ(f.host.cellAttribute(row, column), 7) << row << "," << column;
    }
  }
  f.expectCursor(1, 1);

  goToRow(f, 24);
  f.write(bytesOf('p', 80));  // the wrap is pending
  f.console.clearScreen();
  f.expectCursor(1, 1);
  f.writeItem("first");
  EXPECT_EQ(f.host.rowText(1), "first");
  // A wrap that outlived the clearing would have scrolled the window on the first byte of "first".
  EXPECT_EQ(f.host.scrolls, 0);
}

TEST(ConsoleOutput, InitConsoleKeepsTheCursorWhereDosLeftItInsideTheWindow) {
  struct Case {
    const char* label;
    std::uint8_t mode;
    std::uint8_t biosRow, biosColumn;  // zero-based, as the BIOS reports them
    int cursorRow, cursorColumn;
    int scrolls;
  };
  const Case cases[] = {
      {"inside the window", 3, 9, 19, 10, 20, 0},
      {"on row H: one scroll, row H - 1 column 1", 3, 24, 5, 24, 1, 1},
      {"below row H: the same", 3, 40, 5, 24, 1, 1},
      {"beyond the last column of 40: on the last column", 1, 2, 60, 3, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The start cursor has to be in the answers before the fixture is built. The checks below
    // follow with no console call between, so they see what start-up left.
    platform::MachineAnswers answers = inMode(c.mode);
    answers.startCursor = {c.biosRow, c.biosColumn, 0x0607};
    ConsoleFixture f(answers);
    // The BIOS counts from zero, so its row 9 and column 19 are row 10 and column 20 here. In the
    // 40-column mode, column 60 lies outside the row and is brought back to 40.
    f.expectCursor(c.cursorRow, c.cursorColumn);
    EXPECT_EQ(f.host.scrolls, c.scrolls);
    EXPECT_FALSE(f.host.cursorVisible());
    EXPECT_EQ(f.console.state().attribute, 7);
  }
}

TEST(ConsoleOutput, OutputKeepsTheCursorHiddenAndItsPositionInTheBiosDataArea) {
  ConsoleFixture f;
  f.console.clearScreen();
  const int positionCalls = f.host.positionCalls;
  f.write("abc");
  f.console.endLine();
  f.write("de");
  // "de" leaves the cursor at (2, 3), which is column 2 and row 1 counted from zero. The position
  // arrives there without a position call, as the unchanged counter shows.
  EXPECT_EQ(f.host.readBiosByte(0x50), 2);  // column - 1
  EXPECT_EQ(f.host.readBiosByte(0x51), 1);  // row - 1
  EXPECT_EQ(f.host.positionCalls, positionCalls);
  EXPECT_FALSE(f.host.cursorVisible());
  EXPECT_EQ(f.host.callsWithCursorShown, 0);

  // A shown cursor (as while an answer is typed) is hidden for each write only.
  f.console.state().cursorShape = 0x0607;
  f.host.setCursorShape(0x0607);
  f.write("fg");
  f.console.endLine();
  EXPECT_EQ(f.host.callsWithCursorShown, 0);
  EXPECT_EQ(f.host.cursorShape(), 0x0607);
  // With the cursor shown, the new places do go through the call, unlike in the first half of the
  // test.
  EXPECT_GT(f.host.positionCalls, positionCalls);
  f.expectCursor(3, 1);
}

TEST(ConsoleOutput, AllOutputGoesToTheStartPage) {
  // Built by hand instead of through ConsoleFixture, because the host has to start on page 1. The
  // display is detected before the console is initialised.
  testing::ScreenHost host({}, {}, 1);
  ConsoleOutput console(host);
  console.detectDisplay(false);
  console.initConsole();
  console.clearScreen();
  const std::uint8_t text[] = {'p', '1'};
  console.writeRun(text, 2);
  EXPECT_EQ(host.pageCell(1, 4096, 1, 1), 'p');
  EXPECT_EQ(host.pageCell(1, 4096, 1, 2), '1');
  // The first cell of page 0 must still be blank, which shows that nothing was written to the
  // first page by mistake.
  EXPECT_EQ(host.pageCell(0, 4096, 1, 1), ' ');
  // The BIOS keeps a two-byte cursor word for each page from 50h on, column first, so page 1 has
  // 52h and 53h. After two characters the zero-based column is 2 and the row is 0.
  EXPECT_EQ(host.readBiosByte(0x52), 2);  // page 1's cursor word
  EXPECT_EQ(host.readBiosByte(0x53), 0);
}

TEST(ConsoleOutput, RestoreConsoleGivesBackTheAdjustedShapeAndThePosition) {
  struct Case {
    const char* label;
    std::uint8_t mode;
    std::uint16_t startShape;
    std::uint16_t givenBack;
  };
  // 0607h becomes 0B0Ch in mode 7, and 0067h becomes 0607h in either kind of mode. The bit 2000h,
  // which hides the cursor, is carried over: 2607h in mode 7 gives 2B0Ch. Other shapes come back
  // unchanged.
  const Case cases[] = {
      {"colour default", 3, 0x0607, 0x0607},
      {"colour default on the monochrome adapter", 7, 0x0607, 0x0B0C},
      {"0067h in a colour mode", 3, 0x0067, 0x0607},
      {"0067h in mode 7", 7, 0x0067, 0x0607},
      {"hidden at start stays hidden", 3, 0x2607, 0x2607},
      {"hidden colour default in mode 7", 7, 0x2607, 0x2B0C},
      {"any other shape", 1, 0x0D0E, 0x0D0E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::MachineAnswers answers = inMode(c.mode);
    answers.startCursor.shape = c.startShape;
    ConsoleFixture f(answers);
    // The adjustment is made at start-up, so the saved shape already holds the value that
    // restoreConsole gives back later.
    EXPECT_EQ(f.console.state().savedShape, c.givenBack);
    EXPECT_FALSE(f.host.cursorVisible());
    f.console.clearScreen();
    f.write("hello");
    f.console.endLine();
    f.write("ab");
    f.console.restoreConsole();
    EXPECT_EQ(f.host.cursorShape(), c.givenBack);
    // "ab" stands on row 2 behind one line end, so the cursor is given back in column 3, directly
    // after the text.
    EXPECT_EQ(f.host.cursorRow(), 2);
    EXPECT_EQ(f.host.cursorColumn(), 3);
    EXPECT_EQ(f.host.mode(), c.mode);

    // The error report's path: the console stays usable and is given back again.
    f.console.loadModeParameters();
    // Loading the mode parameters hides the cursor again but keeps its position. "Error" therefore
    // continues in column 3 and ends with the cursor in column 8.
    EXPECT_FALSE(f.host.cursorVisible());
    f.write("Error");
    f.console.restoreConsole();
    EXPECT_EQ(f.host.rowText(2), "abError");
    EXPECT_EQ(f.host.cursorColumn(), 8);
    EXPECT_EQ(f.host.cursorShape(), c.givenBack);
  }
}

TEST(ConsoleOutput, AStartModeWithoutATextRowRunsInMode3AndIsGivenBack) {
  for (const std::uint8_t mode : {4, 9, 13, 20}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ConsoleFixture f(inMode(mode));
    // The fixture has already switched the mode. The start mode must be remembered meanwhile,
    // because restoreConsole sets it again, in the host and in the state.
    EXPECT_EQ(f.host.mode(), 3);
    EXPECT_EQ(f.console.state().width, 80);
    EXPECT_EQ(f.console.state().height, 25);
    f.console.clearScreen();
    f.write("text");
    EXPECT_EQ(f.host.rowText(1), "text");
    f.console.restoreConsole();
    EXPECT_EQ(f.host.mode(), mode);
    EXPECT_EQ(f.console.state().mode, mode);
  }
}

TEST(ConsoleOutput, DisplayDetectionDecidesTheSnowCheckAndThePalette) {
  using platform::DisplayCombination;
  using platform::EgaInformation;
  const EgaInformation noEga{};
  // The values stand in the order BH, BL, CL. The table's refused answers show the limits: BH 2,
  // BL 4 and CL 0Ch each make the answer count as no EGA.
  const EgaInformation egaColour{0, 3, 9};
  const EgaInformation egaMono{1, 0, 0x0B};
  const DisplayCombination noVga{0, 0};
  // AL comes first, then the display code in BL. With AL 1Ah, the codes 7, 8, 0Bh and 0Ch are
  // taken as a VGA, while code 9 or another AL is not.
  const DisplayCombination vga{0x1A, 0x08};
  const std::array<std::uint8_t, 6> ibm{'I', 'B', 'M', ' ', 'P', 'C'};
  const std::array<std::uint8_t, 6> compaq{'C', 'O', 'M', 'P', 'A', 'Q'};
  // Tells which palette start-up is expected to load. It also stands for the EGA being recognised,
  // since each case here that finds one loads a palette.
  enum class Palette { none, colour, monochrome };
  struct Case {
    const char* label;
    std::vector<std::string> environment;
    std::uint8_t mode;
    EgaInformation ega;
    DisplayCombination combination;
    std::array<std::uint8_t, 6> rom;
    bool herc;
    bool snowCheck;
    Palette palette;
    // Listed apart from snowCheck because one does not settle the other: in mode 1 with
    // CGASNOWCHK=Y the check is on, yet the 40-column writer is the plain one.
    WriterKind writer;
  };
  // The decision table, one case to a line pair; the formatter would give each field a line.
  // clang-format off
  const Case cases[] = {
      {"CGASNOWCHK=Y turns it on beside a VGA", {"CGASNOWCHK=Y"}, 3, noEga, vga, ibm, false,
       true, Palette::none, WriterKind::retraceSynchronised},
      {"CGASNOWCHK=yes on an EGA: no EGA recognised", {"CGASNOWCHK=yes"}, 3, egaColour, vga,
       ibm, false, true, Palette::none, WriterKind::retraceSynchronised},
      {"CGASNOWCHK=T in mode 2", {"CGASNOWCHK=T"}, 2, noEga, noVga, ibm, false, true,
       Palette::none, WriterKind::retraceSynchronised},
      {"CGASNOWCHK=N on a plain CGA", {"CGASNOWCHK=N"}, 3, noEga, noVga, ibm, false, false,
       Palette::none, WriterKind::plain},
      {"CGASNOWCHK with another value: detected", {"CGASNOWCHK=1"}, 3, noEga, noVga, ibm,
       false, true, Palette::none, WriterKind::retraceSynchronised},
      {"CGASNOWCHK without a value: detected", {"CGASNOWCHK"}, 3, noEga, vga, ibm, false,
       false, Palette::none, WriterKind::plain},
      {"lower-case name is another entry", {"cgasnowchk=Y"}, 3, noEga, vga, ibm, false, false,
       Palette::none, WriterKind::plain},
      {"absent, a VGA answers: off, no palette", {}, 3, noEga, vga, ibm, false, false,
       Palette::none, WriterKind::plain},
      {"absent, VGA with BL 7", {}, 3, noEga, {0x1A, 0x07}, ibm, false, false, Palette::none,
       WriterKind::plain},
      {"absent, VGA with BL 0Bh", {}, 3, noEga, {0x1A, 0x0B}, ibm, false, false, Palette::none,
       WriterKind::plain},
      {"absent, VGA with BL 0Ch", {}, 3, noEga, {0x1A, 0x0C}, ibm, false, false, Palette::none,
       WriterKind::plain},
      {"absent, display code 9 is no VGA answer", {}, 3, noEga, {0x1A, 0x09}, ibm, false, true,
       Palette::none, WriterKind::retraceSynchronised},
      {"absent, AL not 1Ah is no VGA answer", {}, 3, noEga, {0x1B, 0x08}, ibm, false, true,
       Palette::none, WriterKind::retraceSynchronised},
      {"absent, EGA colour display", {}, 3, egaColour, noVga, ibm, false, false,
       Palette::colour, WriterKind::plain},
      {"absent, EGA on a monochrome display in a colour mode", {}, 3, egaMono, noVga, ibm,
       false, false, Palette::monochrome, WriterKind::plain},
      {"EGA answer with BL 4 is none", {}, 3, {0, 4, 0}, noVga, ibm, false, true, Palette::none,
       WriterKind::retraceSynchronised},
      {"EGA answer with CL 0Ch is none", {}, 3, {0, 3, 0x0C}, noVga, ibm, false, true,
       Palette::none, WriterKind::retraceSynchronised},
      {"EGA answer with BH 2 is none", {}, 3, {2, 3, 0}, noVga, ibm, false, true, Palette::none,
       WriterKind::retraceSynchronised},
      {"absent, COMPAQ ROM: off", {}, 3, noEga, noVga, compaq, false, false, Palette::none,
       WriterKind::plain},
      {"absent, plain CGA: on", {}, 3, noEga, noVga, ibm, false, true, Palette::none,
       WriterKind::retraceSynchronised},
      {"40 columns never synchronise", {"CGASNOWCHK=Y"}, 1, noEga, noVga, ibm, false, true,
       Palette::none, WriterKind::plain},
      {"mode 7 ignores CGASNOWCHK", {"CGASNOWCHK=Y"}, 7, noEga, noVga, ibm, false, false,
       Palette::none, WriterKind::plain},
      {"mode 7, EGA on a monochrome display", {}, 7, egaMono, noVga, ibm, false, false,
       Palette::monochrome, WriterKind::plain},
      {"mode 7, EGA on a colour display does not count", {}, 7, egaColour, noVga, ibm, false,
       false, Palette::none, WriterKind::plain},
      {"mode 7 with HERC=Y asks no EGA", {}, 7, egaMono, noVga, ibm, true, false, Palette::none,
       WriterKind::plain},
      {"graphics mode, EGA colour", {"CGASNOWCHK=Y"}, 13, egaColour, noVga, ibm, false, false,
       Palette::colour, WriterKind::plain},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::MachineAnswers answers = inMode(c.mode);
    answers.ega = c.ega;
    answers.combination = c.combination;
    answers.romIdentification = c.rom;
    // Detection runs while the fixture is built, so the answers, the environment and the herc flag
    // must be complete by then.
    ConsoleFixture f(answers, c.environment, c.herc);
    EXPECT_EQ(f.console.detection().snowCheck, c.snowCheck);
    EXPECT_EQ(f.console.detection().egaPresent, c.palette != Palette::none);
    EXPECT_EQ(f.console.state().writer, c.writer);
    EXPECT_EQ(f.host.paletteWrites(), c.palette == Palette::none ? 0 : 1);
    if (c.palette != Palette::none) {
      // Entries 6 and 9 differ between the two palettes, so they tell which one was loaded. Entry
      // 16 is 0 in both.
      EXPECT_EQ(f.host.palette()[6], c.palette == Palette::colour ? 20 : 9);
      EXPECT_EQ(f.host.palette()[9], c.palette == Palette::colour ? 57 : 10);
      EXPECT_EQ(f.host.palette()[16], 0);
    }
    f.console.restoreConsole();
    // A palette loaded at start is written a second time when the console is given back. Without
    // one, restoring must leave the palette alone.
    EXPECT_EQ(f.host.paletteWrites(), c.palette == Palette::none ? 0 : 2);
  }
}

TEST(ConsoleOutput, TheRetraceWriterMakesTheSameScreenAndBlanksTheDisplayToScroll) {
  ConsoleFixture plain;
  // CGASNOWCHK=Y is the sole difference between the fixtures. The assertions below make sure that
  // two different writers are really compared.
  ConsoleFixture synchronised({}, {"CGASNOWCHK=Y"});
  ASSERT_EQ(plain.console.state().writer, WriterKind::plain);
  ASSERT_EQ(synchronised.console.state().writer, WriterKind::retraceSynchronised);
  for (ConsoleFixture* f : {&plain, &synchronised}) {
    f->console.clearScreen();
    for (int line = 1; line <= 26; ++line) {
      // The items grow from 7 to 182 dots, so they range from part of a row to more than two rows.
      // Every third one gets no line end, which leaves the next to start behind it or move by the
      // fit rule.
      f->writeItem("row " + std::to_string(line) + " " + bytesOf('.', line * 7));
      if (line % 3 != 0) f->console.endLine();
    }
    f->write(bytesOf('e', 80 - f->console.state().cursorColumn + 1));  // to the window's end
    f->console.writeChar('!');
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(synchronised.host.rowText(row), plain.host.rowText(row)) << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(synchronised.host.cellAttribute(row, column),
                plain.host.cellAttribute(row, column));
    }
  }
  EXPECT_EQ(synchronised.host.cursorRow(), plain.host.cursorRow());
  EXPECT_EQ(synchronised.host.cursorColumn(), plain.host.cursorColumn());
  // Without this check the equality below could hold with no scroll at all, and the list of mode
  // control writes would be empty.
  EXPECT_GT(plain.host.scrolls, 0);
  EXPECT_EQ(synchronised.host.scrolls, plain.host.scrolls);

  // Video off (bit 3 of the BIOS copy 29h cleared) and on around each scroll.
  std::vector<std::uint8_t> expected;
  // One pair is added for each scroll: 21h switches the video off, and 29h switches it on again.
  for (int i = 0; i < plain.host.scrolls; ++i) expected.insert(expected.end(), {0x21, 0x29});
  EXPECT_EQ(synchronised.host.modeControlWrites(), expected);
  EXPECT_TRUE(plain.host.modeControlWrites().empty());
  EXPECT_EQ(plain.host.statusPortReads(), 0);
  // Every cell waits for the retrace on its own.
  EXPECT_GT(synchronised.host.storeCalls, plain.host.storeCalls);
  // At least two reads of the status port belong to each store, so no cell can have been written
  // without looking at the port.
  EXPECT_GE(synchronised.host.statusPortReads(), 2 * synchronised.host.storeCalls);
}

}  // namespace
}  // namespace daycount
