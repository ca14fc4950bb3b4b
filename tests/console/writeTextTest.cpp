/*
 * Checks how ConsoleOutput::writeText places a string on an 80-column screen and gives its storage
 * back. Table lays sample texts out as constants, and TextFixture joins store, console and value
 * stack over a host whose cells can be read. Each case loads a value onto the stack, writes it,
 * then compares the cells, the cursor, the stack and the strings left in the store. The last test
 * damages the store between loading and writing to see the release fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleOutput.h"
#include "strings/storeMemory.h"
#include "strings/stringValues.h"
#include "tests/strings/storeFixture.h"

namespace daycount {
namespace {

const std::vector<std::string> texts = {"", std::string(20, 't'), std::string(11, 'e'),
                                        std::string(81, 'x'), std::string(10, 'i')};

// The texts as a constant table; the entry of texts[i] is at positions[i].
struct Table {
  Table() {
    for (const std::string& text : texts) {
      positions.push_back(static_cast<std::uint16_t>(bytes.size()));
      // An entry is a two-byte length, low byte first, then the text. The empty text takes bytes 0
      // and 1, so texts[1] is at 2 and texts[2] at 2 + 2 + 20 = 24.
      bytes.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(text.size() >> 8));
      bytes.insert(bytes.end(), text.begin(), text.end());
    }
  }
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint16_t> positions;
};

struct TextFixture : fixtures::StoreFixture {
  TextFixture() {
    store.setUpStringStore();
    console.detectDisplay(false);
    console.initConsole();
    termination.attachScreen(console);
    console.clearScreen();
  }
  // Handles of the first table whose entries hold storage.
  int storedStrings() {
    int count = 0;
    for (StringHandle h = 1; h < 2048; ++h) count += store.resolveString(h).length != 0;
    return count;
  }

  // Members are built in declaration order, and values reads table.bytes, so table must stay above
  // it.
  Table table;
  ConsoleOutput console{host};
  StringValues values{store, StringConstantTable(table.bytes)};
};

TEST(WriteText, WritesTheTopValueUnderTheFitRuleAndReleasesIt) {
  // From column 70 the row has 11 cells left. Twenty bytes do not fit and move to row 2; 11 fill
  // the row, which puts the cursor at row 2, column 1; 81 are longer than any row, so 11 go here
  // and 70 below.
  struct Case {
    const char* label;
    std::size_t text;  // index in texts
    bool fromVariable;
    int textRow, textColumn;
    int cursorRow, cursorColumn;
  };
  // Every case starts at column 70 of row 1.
  const Case cases[] = {
      {"a 20-byte constant starts the next row", 1, false, 2, 1, 2, 21},
      {"an 11-byte variable fits", 2, true, 1, 70, 2, 1},
      {"a 10-byte constant ends before the row's last cell", 4, false, 1, 70, 1, 80},
      {"an 81-byte constant starts here and wraps", 3, false, 1, 70, 2, 71},
      {"an empty constant writes nothing", 0, false, 1, 70, 1, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextFixture f;
    StringHandle variable = 0;
    if (c.fromVariable) {
      f.values.loadConstant(f.table.positions[c.text]);
      f.values.assignString(variable);
    }
    const std::string before(69, 'a');
    f.console.writeRun(reinterpret_cast<const std::uint8_t*>(before.data()), 69);
    if (c.fromVariable) {
      f.values.loadVariable(variable);
    } else {
      f.values.loadConstant(f.table.positions[c.text]);
    }
    f.console.writeText(f.values);

    const std::string& text = texts[c.text];
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Counts cells from the start of textRow, so a wrapped text can be followed: the last of the
      // 81 bytes has at = 69 + 80 = 149, which is row 2, column 70.
      const int at = c.textColumn - 1 + static_cast<int>(i);
      shown.push_back(static_cast<char>(f.host.cellCharacter(c.textRow + at / 80, at % 80 + 1)));
    }
    EXPECT_EQ(shown, text);
    EXPECT_EQ(f.host.rowText(1).substr(0, 69), before);
    EXPECT_EQ(f.host.cursorRow(), c.cursorRow);
    EXPECT_EQ(f.host.cursorColumn(), c.cursorColumn);
    // A temporary goes back to the store; a variable keeps its value.
    EXPECT_EQ(f.values.stack().top, 0);
    EXPECT_EQ(f.storedStrings(), c.fromVariable ? 1 : 0);
    if (c.fromVariable) {
      const StringBytes kept = f.store.resolveString(variable);
      EXPECT_EQ(std::string(kept.bytes, kept.bytes + kept.length), text);
    }
    EXPECT_EQ(checkStringStore(f.store), "");
  }
}

TEST(WriteText, AReleaseThatFindsTheStoreDamagedEndsWithItsError) {
  TextFixture f;
  f.values.loadConstant(f.table.positions[2]);
  const auto [arena, block] = f.arenaAndBlock(f.values.stack().entries[0]);
  f.setWord(f.arenaAddress(arena) + block + 2, 3);  // the block's owner word names another handle
  EXPECT_EQ(f.errorOf([&] { f.console.writeText(f.values); }), storeDamagedError);
  // The text was written before the release failed.
  EXPECT_EQ(f.host.rowText(1), texts[2]);
  // The 11 bytes leave the cursor inside row 1, yet the message has to start at the beginning of
  // row 2.
  EXPECT_EQ(f.host.rowText(2).substr(0, 9), "Error 242") << f.host.rowText(2);
}

}  // namespace
}  // namespace daycount
