/*
 * Drives the editor that reads one typed answer, running it against an in-memory screen and
 * comparing cells, cursor, scroll count and stored answer with positions worked out by hand. Keys
 * are queued before beginInput is called, because that call returns only once it has taken Enter;
 * a queue that runs dry ends the program by exception instead. What happens inside the call is
 * seen through atKeys, the host's record of the cursor and the store count at its key reads. The
 * last test sends the same keys through two hosts, one giving single keys and one giving runs, and
 * requires the same final state.
 */
#include "console/lineInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/fastPaths.h"
#include "tests/support/consoleFixture.h"
#include "tests/support/pcKeys.h"

namespace daycount {
namespace {

using platform::Key;
using testing::bytesOf;
using Keys = std::vector<Key>;

using namespace testKeys;

// Gives each byte the scan code 0, which marks it as a plain character. The cast keeps bytes from
// 80h up as 128 to 255 where char is signed.
Keys typed(std::string_view text) {
  Keys keys;
  for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
  return keys;
}

// Takes the left operand by value and appends to that copy, so key lists shared between cases stay
// unchanged.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys times(int count, const Keys& keys) {
  Keys all;
  for (int i = 0; i < count; ++i) all = all + keys;
  return all;
}

// The prompts, each a length (low byte first) and its bytes.
const std::string longPromptText = bytesOf('P', 75);
// These offsets are added up by hand from promptTable: an entry takes two length bytes plus its
// text, so "Day: " fills 0 to 6 and the next entry starts at 7. The empty entry takes 2 bytes (9),
// the 75-byte one 77 (86), "Q: " 5 (91) and the 78-byte one 80 (171). Changing or reordering a
// prompt moves every offset behind it.
constexpr std::uint16_t dayPrompt = 0;     // "Day: "
constexpr std::uint16_t emptyPrompt = 7;   // ""
constexpr std::uint16_t longPrompt = 9;    // 75 bytes
constexpr std::uint16_t shortPrompt = 86;  // "Q: "
constexpr std::uint16_t rowPrompt = 91;    // 78 bytes: with "? " a whole row
constexpr std::uint16_t widePrompt = 171;  // 79 bytes

// Builds the entries in the order the offset constants assume; nothing checks the two against each
// other.
std::vector<std::uint8_t> promptTable() {
  std::vector<std::uint8_t> table;
  for (const std::string& text : {std::string("Day: "), std::string(), longPromptText,
                                  std::string("Q: "), bytesOf('W', 78), bytesOf('V', 79)}) {
    // Low byte first: 75 is stored as 4Bh, 00h. All the prompts here are shorter than 256 bytes,
    // so the high byte is 0 throughout.
    table.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    table.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    table.insert(table.end(), text.begin(), text.end());
  }
  return table;
}

QuestionDescriptor question(std::uint16_t prompt, bool noLineEnd = false,
                            bool noQuestionMark = false) {
  return QuestionDescriptor{prompt, noLineEnd, noQuestionMark};
}

struct LineFixture : testing::ConsoleFixture {
  LineFixture() { console.clearScreen(); }

  // Only queues the keys. They must be in place before beginInput, since nothing can add more
  // while it runs.
  void type(const Keys& keys) {
    for (const Key& key : keys) host.pushKey(key);
  }
  // Cuts the answer by its length, not at the first zero byte, because a zero can be part of an
  // answer.
  std::string answerText() {
    const AnswerLine& answer = input.answer();
    return std::string(answer.bytes.begin(), answer.bytes.begin() + answer.length);
  }
  // The answer line as the item operations find it.
  void expectAnswer(std::string_view text) {
    const AnswerLine& answer = input.answer();
    EXPECT_EQ(answerText(), text);
    // A zero follows the last byte and is not counted in the length, so a 255-byte answer needs
    // index 255 as well.
    EXPECT_EQ(answer.bytes[answer.length], 0);
    // The answer must be handed on wholly unread: position at its start, and as many bytes
    // remaining as it has.
    EXPECT_EQ(answer.readPosition, 0);
    EXPECT_EQ(answer.remaining, answer.length);
  }
  // Where the shown cursor stood when the editor took its last key.
  void expectCursorAtLastKey(int row, int column) {
    // Guards the back() calls below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_FALSE(host.atKeys.empty());
    EXPECT_TRUE(host.atKeys.back().visible);
    // The last key is normally Enter, so this is the position before any line end moves the cursor
    // on.
    EXPECT_EQ(host.atKeys.back().row, row);
    EXPECT_EQ(host.atKeys.back().column, column);
  }

  std::vector<std::uint8_t> table = promptTable();
  // Must stay declared after table: members are built in declaration order, and the string table
  // is made from it.
  LineInput input{console, host, StringConstantTable(table), termination};
};

TEST(LineInput, QuestionsShowPromptMarkAndAnswer) {
  struct Case {
    const char* label;
    QuestionDescriptor question;
    // Columns count from 1. The columns before this one are filled with x, so the prompt can start
    // anywhere in the row.
    int startColumn;
    Keys keys;
    // Rows read back without trailing blanks, so an empty answer behind "Day: ? " shows as "Day:
    // ?".
    std::string row1, row2;
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"prompt, ? and answer on one row; then the next row", question(dayPrompt), 1,
       typed("12") + Keys{enter}, "Day: ? 12", "", 2, 1},
      {"Enter on an empty answer", question(dayPrompt), 1, {enter}, "Day: ?", "", 2, 1},
      {"Ctrl+M is Enter", question(dayPrompt), 1, typed("5") + Keys{ctrlM}, "Day: ? 5", "", 2, 1},
      {"no prompt", question(QuestionDescriptor::noPrompt), 1, typed("5") + Keys{enter}, "? 5", "",
       2, 1},
      {"an empty prompt entry writes nothing", question(emptyPrompt), 1, typed("5") + Keys{enter},
       "? 5", "", 2, 1},
      {"no question mark", question(dayPrompt, false, true), 1, typed("5") + Keys{enter}, "Day: 5",
       "", 2, 1},
      {"no line end: the cursor stays behind the answer", question(dayPrompt, true), 1,
       typed("5") + Keys{enter}, "Day: ? 5", "", 1, 9},
      {"neither mark nor line end", question(QuestionDescriptor::noPrompt, true, true), 1,
       typed("5") + Keys{enter}, "5", "", 1, 2},
      {"the prompt starts at the cursor and wraps, no fit rule", question(longPrompt), 70,
       typed("5") + Keys{enter}, bytesOf('x', 69) + bytesOf('P', 11), bytesOf('P', 64) + "? 5", 3,
       1},
      {"\"? \" fills the row: the answer starts on the next", question(dayPrompt), 74,
       typed("5") + Keys{enter}, bytesOf('x', 73) + "Day: ?", "5", 3, 1},
      {"\"? \" across the row's end", question(dayPrompt), 75, typed("5") + Keys{enter},
       bytesOf('x', 74) + "Day: ?", " 5", 3, 1},
      {"a prompt that fills the row with \"? \"", question(rowPrompt), 1, typed("5") + Keys{enter},
       bytesOf('W', 78) + "?", "5", 3, 1},
      {"a prompt wider than that", question(widePrompt), 1, typed("5") + Keys{enter},
       bytesOf('V', 79) + "?", " 5", 3, 1},
      {"a wide prompt with no question mark", question(widePrompt, false, true), 1,
       typed("5") + Keys{enter}, bytesOf('V', 79) + "5", "", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    // Column 1 gives a run of length 0, so the prompt starts on the cleared screen.
    f.write(bytesOf('x', c.startColumn - 1));
    f.type(c.keys);
    f.input.beginInput(c.question);
    EXPECT_EQ(f.host.rowText(1), c.row1);
    EXPECT_EQ(f.host.rowText(2), c.row2);
    // An answer that ends in column 80 costs an extra row. With the 79-byte prompt and no question
    // mark, the 5 fills the row; the line end then comes after the wrap, so the cursor ends at (3,
    // 1) and row 2 stays blank.
    f.expectCursor(c.cursorRow, c.cursorColumn);
    // Holds because no case here has an editing key: each key but the closing Enter adds one byte.
    EXPECT_EQ(f.input.answer().length, c.keys.size() - 1);
  }
}

// The answer begins in column 8, behind five prompt bytes and "? ", so an answer of n bytes leaves
// the cursor in column 8 + n. Erasing more often than there are bytes must stop at column 8: "1",
// four erasing keys and "2" end in column 9.
TEST(LineInput, EditingKeysWorkOnlyAtTheEndOfTheAnswer) {
  struct Case {
    const char* label;
    Keys keys;  // before Enter
    std::string row1;
    std::string answer;
    int cursorColumn;
  };
  const Case cases[] = {
      {"Backspace on an empty answer does nothing", Keys{backspace} + typed("1"), "Day: ? 1", "1",
       9},
      {"Left arrow on an empty answer does nothing", Keys{leftArrow} + typed("1"), "Day: ? 1", "1",
       9},
      {"Esc on an empty answer does nothing", Keys{esc} + typed("1"), "Day: ? 1", "1", 9},
      {"Backspace erases the last byte", typed("123") + Keys{backspace}, "Day: ? 12", "12", 10},
      {"Ctrl+H is Backspace", typed("123") + Keys{ctrlH}, "Day: ? 12", "12", 10},
      {"Left arrow is Backspace", typed("123") + Keys{leftArrow}, "Day: ? 12", "12", 10},
      {"Esc after two digits blanks both", typed("12") + Keys{esc}, "Day: ?", "", 8},
      {"after Esc the answer starts afresh", typed("12") + Keys{esc} + typed("7"), "Day: ? 7", "7",
       9},
      {"erasing past the start never reaches the prompt",
       typed("1") + Keys{backspace, backspace, leftArrow, esc} + typed("2"), "Day: ? 2", "2", 9},
      {"a key with scan code 4Bh and a character is that byte", Keys{{'4', 0x4B}}, "Day: ? 4", "4",
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    f.type(c.keys + Keys{enter});
    f.input.beginInput(question(dayPrompt, true));
    EXPECT_EQ(f.host.rowText(1), c.row1);
    f.expectAnswer(c.answer);
    f.expectCursorAtLastKey(1, c.cursorColumn);
    // The question has no line end, so Enter itself moves nothing and the cursor is still where
    // the last key found it.
    f.expectCursor(1, c.cursorColumn);
  }
}

// Columns 78 to 80 hold "abc", and "de" goes to row 2, leaving the cursor at (2, 3). Three
// Backspaces remove e, d and c; the third has to step back from column 1 of row 2 to blank column
// 80 of row 1.
TEST(LineInput, ErasingFollowsTheAnswerAcrossAWrappedRow) {
  // "? " stands in columns 76 and 77, the answer begins in column 78.
  const std::string start = longPromptText + "? ";
  struct Case {
    const char* label;
    Keys keys;  // before Enter
    std::string row1, row2;
    std::string answer;
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"typed past the last column", typed("abcde"), start + "abc", "de", "abcde", 2, 3},
      {"Backspace from column 1 blanks the last column above",
       typed("abcde") + Keys{backspace, backspace, backspace}, longPromptText + "? ab", "", "ab", 1,
       80},
      {"Left arrow does the same", typed("abcd") + Keys{leftArrow, leftArrow},
       longPromptText + "? ab", "", "ab", 1, 80},
      {"typing goes on across the boundary again",
       typed("abcde") + Keys{backspace, backspace, backspace} + typed("XY"), start + "abX", "Y",
       "abXY", 2, 2},
      {"Esc leaves the cursor where the answer began", typed("abcde") + Keys{esc},
       longPromptText + "?", "", "", 1, 78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    f.type(c.keys + Keys{enter});
    f.input.beginInput(question(longPrompt, true));
    EXPECT_EQ(f.host.rowText(1), c.row1);
    EXPECT_EQ(f.host.rowText(2), c.row2);
    f.expectAnswer(c.answer);
    f.expectCursorAtLastKey(c.cursorRow, c.cursorColumn);
    EXPECT_EQ(f.host.scrolls, 0);
  }
}

// A full bottom row leaves the wrap pending, and the scroll waits for the next key, even an
// erasing one. Backspace therefore first moves the text up to row 23 and then blanks column 80
// there, giving cursor (23, 80) and 74 bytes. Enter with a line end scrolls twice, once for the
// wrap and once for the new line, so the text ends on row 22.
TEST(LineInput, AnAnswerFillingTheBottomRowScrollsOnTheNextKey) {
  // "Q: ? " on row 24, so 75 bytes fill the window's bottom row to its last cell.
  const std::string full = "Q: ? " + bytesOf('a', 75);
  const Keys fill = times(75, typed("a"));
  struct Case {
    const char* label;
    Keys keys;  // after the 75 bytes, Enter included
    bool noLineEnd;
    std::string row22, row23, row24;
    int cursorRow, cursorColumn;
    int scrolls;
    std::size_t length;
  };
  const Case cases[] = {
      {"the next byte scrolls and lands in column 1", typed("z") + Keys{enter}, true, "", full, "z",
       24, 2, 1, 76},
      {"Backspace scrolls and erases the byte where it now stands", Keys{backspace, enter}, true,
       "", "Q: ? " + bytesOf('a', 74), "", 23, 80, 1, 74},
      {"erasing and typing follow the scrolled text",
       Keys{backspace, backspace} + typed("k") + Keys{enter}, true, "",
       "Q: ? " + bytesOf('a', 73) + "k", "", 23, 80, 1, 74},
      {"Esc erases it all back to the prompt", Keys{esc, enter}, true, "", "Q: ?", "", 23, 6, 1, 0},
      {"Enter: the line end scrolls twice", Keys{enter}, false, full, "", "", 24, 1, 2, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    // 23 line ends take the cursor from row 1 to row 24, the last row of the window, without
    // scrolling.
    for (int row = 1; row < 24; ++row) f.console.endLine();
    f.type(fill + c.keys);
    f.input.beginInput(question(shortPrompt, c.noLineEnd));
    // When the 75th byte had been typed, nothing had scrolled yet.
    ASSERT_GT(f.host.atKeys.size(), 75u);
    // Index 75 is the read of the 76th key, the first after the fill. The cursor is shown on the
    // full row's last cell, column 80, as the wrap is still pending.
    EXPECT_EQ(f.host.atKeys[75].row, 24);
    EXPECT_EQ(f.host.atKeys[75].column, 80);
    EXPECT_TRUE(f.host.atKeys[75].visible);
    EXPECT_EQ(f.host.rowText(22), c.row22);
    EXPECT_EQ(f.host.rowText(23), c.row23);
    EXPECT_EQ(f.host.rowText(24), c.row24);
    // Row 25 lies below the window, so neither the scrolls nor the answer may reach it.
    EXPECT_EQ(f.host.rowText(25), "");
    f.expectCursor(c.cursorRow, c.cursorColumn);
    EXPECT_EQ(f.host.scrolls, c.scrolls);
    EXPECT_EQ(f.input.answer().length, c.length);
  }
}

// 73 + 80 + 80 + 22 = 255, so the full answer ends in (4, 22) with the cursor in column 23. In the
// Backspace case "b" is refused, Backspace leaves 254 bytes, "c" fills the place again and "d" is
// refused, hence the last byte c.
TEST(LineInput, A255ByteAnswerRefusesMoreBytesButStillEdits) {
  // From (1, 8): 73 bytes on row 1, 80 on rows 2 and 3, 22 on row 4.
  const Keys full = times(255, typed("a"));
  struct Case {
    const char* label;
    Keys keys;  // after the 255 bytes, before Enter
    std::size_t length;
    std::uint8_t lastByte;
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"a further byte is refused", typed("b"), 255, 'a', 4, 23},
      {"a Tab is refused too", Keys{tab}, 255, 'a', 4, 23},
      {"Backspace makes room for one", typed("b") + Keys{backspace} + typed("cd"), 255, 'c', 4, 23},
      {"Left arrow erases", Keys{leftArrow}, 254, 'a', 4, 22},
      {"Esc erases it all", Keys{esc}, 0, 0, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    f.type(full + c.keys + Keys{enter});
    f.input.beginInput(question(dayPrompt, true));
    const AnswerLine& answer = f.input.answer();
    EXPECT_EQ(answer.length, c.length);
    EXPECT_EQ(answer.remaining, c.length);
    EXPECT_EQ(answer.bytes[answer.length], 0);
    // After Esc the length is 0 and there is no last byte to look at.
    if (c.length > 0) {
      EXPECT_EQ(answer.bytes[c.length - 1], c.lastByte);
    }
    f.expectCursor(c.cursorRow, c.cursorColumn);
    // Reads the cells on across row ends as one string, so the screen and the stored answer are
    // compared byte for byte.
    EXPECT_EQ(f.cellsFrom(1, 8, static_cast<int>(c.length)), f.answerText());
    EXPECT_EQ(f.host.cellCharacter(4, 23), ' ');  // the 256th cell is never written
    EXPECT_EQ(f.host.rowText(5), "");
    EXPECT_EQ(f.cellsFrom(1, 1, 7), "Day: ? ");
  }
  // A refused key writes nothing at all.
  LineFixture f;
  f.type(full + typed("b") + Keys{enter});
  f.input.beginInput(question(dayPrompt, true));
  const auto& keys = f.host.atKeys;
  // The last read took Enter and the one before it took the refused b, so equal counts mean
  // nothing was stored on the screen between them.
  EXPECT_EQ(keys[keys.size() - 1].storesSoFar, keys[keys.size() - 2].storesSoFar);
}

TEST(LineInput, EveryOtherKeyIsOneByteShownAsItsGlyph) {
  LineFixture f;
  f.type(typed("a") +
         Keys{tab, rightArrow, deleteKey, f1, ctrlEnter, {0x82, 0}, {3, 0x2E}, {0xFF, 0}, {0, 0}} +
         Keys{enter});
  f.input.beginInput(question(dayPrompt, true));
  // Built from a list of characters because a string literal would end at the first zero. Keys
  // with character 0 are stored as 0 whatever their scan code, while {3, 2Eh} is stored as 3.
  const std::string bytes{'a', 9, 0, 0, 0, 10, '\x82', 3, '\xFF', 0};
  f.expectAnswer(bytes);
  EXPECT_EQ(f.cellsFrom(1, 8, 10), bytes);
  // Bytes 9 and 10 take one cell each like the others and do not move the cursor specially: 8 + 10
  // = 18.
  f.expectCursor(1, 18);
  EXPECT_EQ(f.host.rowText(2), "");
}

TEST(LineInput, TheCursorIsShownOnlyWhileAnAnswerIsTyped) {
  LineFixture f;
  f.type(typed("1") + Keys{backspace} + typed("23") + Keys{enter});
  f.input.beginInput(question(dayPrompt));
  // One record for each of the five keys: 1, Backspace, 2, 3 and Enter. Index 2 is the read after
  // Backspace, when the cursor is back in column 8.
  ASSERT_EQ(f.host.atKeys.size(), 5u);
  for (const testing::CursorAtKey& at : f.host.atKeys) EXPECT_TRUE(at.visible);
  EXPECT_EQ(f.host.atKeys[0].column, 8);
  EXPECT_EQ(f.host.atKeys[2].column, 8);
  EXPECT_EQ(f.host.atKeys[4].column, 10);
  EXPECT_EQ(f.host.callsWithCursorShown, 0);  // hidden while anything is written
  EXPECT_FALSE(f.host.cursorVisible());
  // The console's own record and the host's shape must agree at the end. 2607h goes with a hidden
  // cursor here, 0607h with a shown one.
  EXPECT_EQ(f.console.state().cursorShape, 0x2607);
  EXPECT_EQ(f.host.cursorShape(), 0x2607);
  EXPECT_EQ(f.host.rowText(1), "Day: ? 23");
  f.expectCursor(2, 1);

  // A cursor that was already shown is left shown.
  f.console.state().cursorShape = 0x0607;
  // Set in the host as well as in the console's state, so that both start the second question with
  // the same shape.
  f.host.setCursorShape(0x0607);
  f.type(typed("4") + Keys{enter});
  f.input.beginInput(question(dayPrompt));
  EXPECT_TRUE(f.host.cursorVisible());
  EXPECT_EQ(f.host.cursorShape(), 0x0607);
  // Its prompt and "? " were written with it hidden for each write, too.
  EXPECT_EQ(f.host.callsWithCursorShown, 0);
  EXPECT_EQ(f.host.rowText(2), "Day: ? 4");
  f.expectCursor(3, 1);
}

// Each question stops reading at its Enter and leaves the later keys queued. The second takes 3,
// x, Backspace, 4 and Enter, which makes "34", and no key is left over.
TEST(LineInput, KeysTypedAheadBecomeTheNextAnswers) {
  LineFixture f;
  f.type(typed("12") + Keys{enter} + typed("3x") + Keys{backspace} + typed("4") + Keys{enter});
  f.input.beginInput(question(dayPrompt));
  f.expectAnswer("12");
  f.write("between");
  f.console.endLine();
  f.input.beginInput(question(shortPrompt));
  f.expectAnswer("34");
  EXPECT_EQ(f.host.rowText(1), "Day: ? 12");
  EXPECT_EQ(f.host.rowText(2), "between");
  EXPECT_EQ(f.host.rowText(3), "Q: ? 34");
  EXPECT_EQ(f.host.keysLeft(), 0u);
}

// No case contains Enter, so the editor runs out of keys while it still wants one, and that must
// end the program with status 0.
TEST(LineInput, TheEndOfInputEndsTheProgramWritingNothingMore) {
  struct Case {
    const char* label;
    Keys keys;
    std::string row1;
    int cursorColumn;
  };
  const Case cases[] = {
      {"in the middle of an answer", typed("12"), "Day: ? 12", 10},
      {"before the first key", {}, "Day: ?", 8},
      {"after an Esc", typed("9") + Keys{esc}, "Day: ?", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineFixture f;
    f.type(c.keys);
    try {
      f.input.beginInput(question(dayPrompt));
      // Without this, a beginInput that simply returned would go unnoticed, since the status is
      // only checked in the handler.
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitStatus, 0);
    }
    EXPECT_EQ(f.host.rowText(1), c.row1);
    EXPECT_EQ(f.host.rowText(2), "");
    // The last record belongs to the read that found no key, which is why it exists even when
    // nothing was typed. Equal counts show that no store followed it.
    EXPECT_EQ(f.host.storeCalls, f.host.atKeys.back().storesSoFar);
    EXPECT_EQ(f.host.scrolls, 0);
    // The screen is given back: the start shape, the cursor behind the answer.
    EXPECT_EQ(f.host.cursorShape(), 0x0607);
    EXPECT_EQ(f.host.cursorRow(), 1);
    EXPECT_EQ(f.host.cursorColumn(), c.cursorColumn);
  }
}

// A host that has the typed-ahead keys at hand and gives away each run of
// plain bytes at once, as the pipe host does with the block it has read, and
// lets its writes through as every real host does.
class TypedAheadHost final : public testing::ScreenHost {
 public:
  TypedAheadHost(const platform::MachineAnswers& answers, std::vector<std::string> environment)
      : ScreenHost(answers, std::move(environment)) {
    letWritesThrough();
  }

  void type(const Keys& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // An empty queue returns nothing, which the editor takes as the end of input.
  std::optional<Key> readKey() override {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // Takes keys from the front while they have scan code 0 and a character from 28 to 126, up to
  // the caller's limit. Esc (27), DEL (127), the lower codes and bytes from 80h up end the run and
  // stay queued. A run may be empty.
  void takeTypedKeys(std::uint8_t* into, std::uint16_t most, platform::TypedKeys& typed) override {
    typed = {};
    while (typed.bytes < most && !keys_.empty() && keys_.front().scan == 0 &&
           keys_.front().character > 27 && keys_.front().character < 127) {
      into[typed.bytes++] = keys_.front().character;
      keys_.pop_front();
    }
    longestRun = std::max(longestRun, typed.bytes);
    // Every other run leaves the key after it to readKey.
    if (!keys_.empty() && (++runs % 2 == 0)) {
      // The count rises only when keys are left over, because the empty-queue test comes first; a
      // call that took no bytes counts too. On every second such call the next key is removed here
      // and handed over, so the caller has to act on it or it is lost. The other calls leave it
      // for readKey, and both ways get exercised.
      typed.keyAfter = true;
      typed.key = keys_.front();
      keys_.pop_front();
    }
  }

  int runs = 0;
  // The most bytes any one call gave away, which shows where the editor limited its runs.
  std::uint16_t longestRun = 0;

 private:
  std::deque<Key> keys_;
};

// What a question leaves behind: the page, the BIOS data area, the cursor,
// the console's state and the answer.
struct AfterQuestion {
  std::vector<std::uint8_t> page, bios;
  int row = 0, column = 0;
  bool visible = false;
  std::uint8_t stateRow = 0, stateColumn = 0;
  std::uint16_t cellAddress = 0, shape = 0;
  std::string answer;
  // Defaulted, so a field added to the struct is compared without further work.
  friend bool operator==(const AfterQuestion&, const AfterQuestion&) = default;
};

// Builds a fresh console, editor and termination around the given host, asks one question and
// copies out the resulting state. The display is detected and set up before the screen is attached
// and cleared, and the filler is written before the question so that it starts at the wanted cell.
template <class Host>
AfterQuestion askWith(Host& host, int before, std::uint16_t prompt, const Keys& keys) {
  WorkArea work;
  Termination termination{host, work};
  ConsoleOutput console{host};
  console.detectDisplay(false);
  console.initConsole();
  termination.attachScreen(console);
  console.clearScreen();
  const std::string written = bytesOf('x', before);
  console.writeRun(reinterpret_cast<const std::uint8_t*>(written.data()),
                   static_cast<std::uint16_t>(written.size()));
  std::vector<std::uint8_t> table = promptTable();
  LineInput input{console, host, StringConstantTable(table), termination};
  if constexpr (std::is_same_v<Host, TypedAheadHost>) {
    // This host reads from its own queue, so the keys have to go in through its own type.
    host.type(keys);
  } else {
    for (const Key& key : keys) host.pushKey(key);
  }
  // Asked without a line end, so the cursor and any pending wrap stay as the last key left them
  // and can be compared.
  input.beginInput(question(prompt, true));
  AfterQuestion after;
  const auto page = host.displayPage();
  after.page.assign(page.begin(), page.end());
  for (std::uint16_t offset = 0; offset < 0x100; ++offset)
    after.bios.push_back(host.readBiosByte(offset));
  after.row = host.cursorRow();
  after.column = host.cursorColumn();
  after.visible = host.cursorVisible();
  after.stateRow = console.state().cursorRow;
  after.stateColumn = console.state().cursorColumn;
  after.cellAddress = console.state().cellAddress;
  after.shape = console.state().cursorShape;
  const AnswerLine& answer = input.answer();
  after.answer.assign(answer.bytes.begin(), answer.bytes.begin() + answer.length);
  return after;
}

// Typed-ahead bytes taken in runs leave every cell, the cursor and the BIOS
// bytes as the same keys taken one at a time: runs that stop before the row's
// last cell, at a pending wrap, at the answer's 255th byte and at every key
// that is not a plain byte.
TEST(LineInput, TypedAheadRunsLeaveWhatKeysOneAtATimeLeave) {
  struct Case {
    const char* label;
    std::uint8_t mode;
    int before;  // bytes written ahead of the question, from (1, 1)
    std::uint16_t prompt;
    Keys keys;  // before Enter
    // Counts only cells a run may fill, so the row's last column is left out. With the 75-byte
    // prompt the answer starts in column 78: "ab" is a run of 2, c goes alone into column 80, and
    // "defgh" makes 5. On the window's last row the longest is 78, columns 2 to 79, since the byte
    // that scrolls is not part of the run.
    std::uint16_t longestRun;
  };
  const Case cases[] = {
      {"a short answer is one run", 3, 0, dayPrompt, typed("1850"), 4},
      {"the run stops before the row's last cell", 3, 0, longPrompt, typed("abcdefgh"), 5},
      {"a run up to the cell before the last", 3, 0, longPrompt, typed("abc"), 2},
      {"on the 40-column row", 1, 19, dayPrompt, typed(bytesOf('k', 30)), 16},
      {"a pending wrap on the window's last row", 3, 23 * 80, dayPrompt, typed(bytesOf('z', 100)),
       72},
      {"the answer stops at 255 bytes", 3, 0, dayPrompt, times(300, typed("q")), 79},
      {"a long answer on the window's last row, through its wraps", 3, 23 * 80, dayPrompt,
       typed(bytesOf('w', 300)), 78},
      {"the same on the 40-column row", 1, 23 * 40, dayPrompt, typed(bytesOf('w', 300)), 38},
      {"editing keys end a run", 3, 0, dayPrompt,
       typed("ab") + Keys{backspace} + typed("cd") + Keys{leftArrow, leftArrow} + typed("ef") +
           Keys{esc} + typed("gh"),
       2},
      {"bytes on both sides of Esc and DEL", 3, 0, dayPrompt,
       Keys{{28, 0}, {126, 0}, {27, 0}, {31, 0}, {127, 0}, {0x80, 0}, {' ', 0}, {9, 0}, {'!', 0}},
       2},
      {"keys with a scan code go one at a time", 3, 0, dayPrompt,
       Keys{{'a', 0x1E}, {'b', 0}, rightArrow, f1, ctrlEnter, {'c', 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Keys keys = c.keys + Keys{enter};
    testing::ScreenHost oneAtATime(testing::inMode(c.mode), {});
    TypedAheadHost typedAhead(testing::inMode(c.mode), {});
    const AfterQuestion expected = askWith(oneAtATime, c.before, c.prompt, keys);
    const AfterQuestion after = askWith(typedAhead, c.before, c.prompt, keys);
    // Covers every field, but a failure only prints false; the next two checks repeat the answer
    // and the column to show their values.
    EXPECT_TRUE(after == expected);
    EXPECT_EQ(after.answer, expected.answer);
    EXPECT_EQ(after.column, expected.column);
    // Run lengths mean something only where the fast paths are built in; the final state must
    // match either way.
    if constexpr (fastPaths) {
      EXPECT_EQ(typedAhead.longestRun, c.longestRun);
    }
  }
}

}  // namespace
}  // namespace daycount
