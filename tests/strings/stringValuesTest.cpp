/*
 * Exercises StringValues, a small evaluation stack of strings, against a string store in memory.
 * Operands are pushed as constants, references to variables or typed temporaries, and then
 * consumed by an assignment, a compare or a pop. A temporary owns its storage until it is
 * consumed, while a reference merely points at a variable's storage; handle 0 stands for the empty
 * string. After most operations the tests therefore check that the stack is empty, that the number
 * of stored strings equals the number of non-empty variables, and that checkStringStore has
 * nothing to report.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "strings/stringValues.h"
#include "tests/strings/storeFixture.h"

namespace daycount {
namespace {

using fixtures::StoreFixture;
using fixtures::StoreOptions;

// A constant table of the given texts, each a 16-bit length and its bytes.
class Constants {
 public:
  // Returns the offset of the text's length field, which is what loadConstant takes. A repeated
  // text gets its first offset back and adds no bytes. Offsets are 16 bits wide, so the table has
  // to stay below 65,536 bytes.
  std::uint16_t add(const std::string& text) {
    const auto found = positions_.find(text);
    if (found != positions_.end()) return found->second;
    const auto position = static_cast<std::uint16_t>(bytes_.size());
    // The length goes in low byte first: a text of 257 bytes would start with 1, 1.
    bytes_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    positions_[text] = position;
    return position;
  }
  // Throws std::out_of_range for a text that was never added, so a test can name only texts from
  // sampleTexts.
  std::uint16_t at(const std::string& text) const { return positions_.at(text); }
  StringConstantTable table() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::uint16_t> positions_;
};

// Every fixture's constant table is built from this list, and the random dialogue test draws from
// it, so a text that a test loads as a constant has to be added here first. "\x80" and "\x7F" lie
// on either side of the point where signed and unsigned byte order differ.
const std::vector<std::string> sampleTexts = {
    "",   "J", "j", "J ",   "A",    "AD",     "AB",        "AC",
    "BC", "G", "Y", "\x80", "\x7F", "JULIAN", "GREGORIAN", "Error! Retry please: "};

// Joins a string store with a constant table and the stack under test. `values` is initialised
// from `constants`, so `constants` has to stay declared before it.
class ValuesFixture : public StoreFixture {
 public:
  // The store is set up in the body, after `values` has been bound to it; nothing may be pushed or
  // allocated before that call.
  explicit ValuesFixture(StoreOptions options = {})
      : StoreFixture(options), constants(makeConstants()), values(store, constants.table()) {
    store.setUpStringStore();
  }

  static Constants makeConstants() {
    Constants made;
    for (const std::string& text : sampleTexts) made.add(text);
    return made;
  }

  // Copies the bytes out, so the result stays valid when the store later changes or releases the
  // string.
  std::string text(StringHandle handle) {
    const StringBytes bytes = store.resolveString(handle);
    return {reinterpret_cast<const char*>(bytes.bytes), bytes.length};
  }
  // Handles whose entries hold storage, over every table.
  std::size_t storedStrings() {
    std::size_t count = 0;
    // Each table covers 2048 handles, so two tables give handles 1 to 4095; handle 0 is left out
    // because it is the empty string. An entry counts by its length, so a released one has to
    // resolve to length 0.
    for (std::uint32_t h = 1; h < tableCount() * 2048; ++h) {
      count += store.resolveString(static_cast<StringHandle>(h)).length != 0 ? 1 : 0;
    }
    return count;
  }
  // Pushes a string the way a typed answer arrives: straight from bytes, with no constant or
  // variable behind it. The length is cut to 16 bits, so the text must be shorter than 65,536
  // bytes.
  void temporary(const std::string& text) {
    values.makeTemporary(reinterpret_cast<const std::uint8_t*>(text.data()),
                         static_cast<std::uint16_t>(text.size()));
  }

  Constants constants;
  StringValues values;
};

TEST(StringValues, CompareIsUnsignedBytesThenLength) {
  struct Case {
    std::string first;
    std::string second;
    StringOrder order;
  };
  // The first differing byte decides, and length counts only when one text is a prefix of the
  // other: "J " is greater than "J", yet "AB" is less than "AC" at equal length. With signed bytes
  // 0x80 would be -128 and sort below 0x7F instead of above it.
  const Case cases[] = {
      {"J", "J", StringOrder::equal},         {"J", "j", StringOrder::less},
      {"j", "J", StringOrder::greater},       {"J ", "J", StringOrder::greater},
      {"J", "J ", StringOrder::less},         {"", "", StringOrder::equal},
      {"", "A", StringOrder::less},           {"A", "", StringOrder::greater},
      {"A", "AD", StringOrder::less},         {"AB", "AC", StringOrder::less},
      {"\x80", "\x7F", StringOrder::greater},  // bytes are unsigned
  };
  // How the two operands reach the stack: the program compares a variable
  // with a constant; the other ways must give the same order.
  enum class Operands { variableWithConstant, twoTemporaries, twoVariables };
  for (const Operands operands :
       {Operands::variableWithConstant, Operands::twoTemporaries, Operands::twoVariables}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.first) + " vs " + ::testing::PrintToString(c.second) +
                   ", operands " + std::to_string(static_cast<int>(operands)));
      ValuesFixture f;
      // Both variables are assigned in every operand form, even where the compare doesn't use
      // them, so the same expected storage count holds for all three.
      StringHandle first = 0;
      StringHandle second = 0;
      f.values.loadConstant(f.constants.at(c.first));
      f.values.assignString(first);
      f.values.loadConstant(f.constants.at(c.second));
      f.values.assignString(second);
      switch (operands) {
        case Operands::variableWithConstant:
          f.values.loadVariable(first);
          f.values.loadConstant(f.constants.at(c.second));
          break;
        case Operands::twoTemporaries:
          f.temporary(c.first);
          f.temporary(c.second);
          break;
        case Operands::twoVariables:
          f.values.loadVariable(first);
          f.values.loadVariable(second);
          break;
      }
      EXPECT_EQ(f.values.compareStrings(), c.order);
      // The temporaries went back; the variables keep theirs.
      EXPECT_EQ(f.values.stack().top, 0);
      // An empty text leaves its variable at handle 0 without storage, so "" against "A" expects
      // one stored string and "J" against "j" expects two. A temporary left behind would raise the
      // count, and a variable released by the compare would lower it.
      EXPECT_EQ(f.storedStrings(), (first != 0 ? 1u : 0u) + (second != 0 ? 1u : 0u));
      EXPECT_EQ(f.text(first), c.first);
      EXPECT_EQ(checkStringStore(f.store), "");
    }
  }
}

// Nearly every compare finds both operands in the first table and the first
// arena; an operand beyond either, in either place, must compare the same and
// a temporary there must still go back.
TEST(StringValues, CompareFindsOperandsBeyondTheFirstTableAndArena) {
  enum class Beyond { firstArena, firstTable };
  struct Case {
    const char* name;
    Beyond beyond;
    bool firstBeyond;   // else a variable in the first table and arena
    bool secondBeyond;  // likewise
  };
  const Case cases[] = {
      {"second operand in the next arena", Beyond::firstArena, false, true},
      {"first operand in the next arena", Beyond::firstArena, true, false},
      {"both in the next arena", Beyond::firstArena, true, true},
      {"second operand's handle in the next table", Beyond::firstTable, false, true},
      {"first operand's handle in the next table", Beyond::firstTable, true, false},
      {"both handles in the next table", Beyond::firstTable, true, true},
  };
  struct Texts {
    std::string first;
    std::string second;
    StringOrder order;
  };
  const Texts texts[] = {{"AB", "AC", StringOrder::less},
                         {"AD", "AD", StringOrder::equal},
                         {"BC", "AD", StringOrder::greater}};
  for (const Case& c : cases) {
    for (const Texts& t : texts) {
      SCOPED_TRACE(std::string(c.name) + ": " + t.first + " vs " + t.second);
      ValuesFixture f;
      StringHandle first = 0;
      StringHandle second = 0;
      // Variables have to be stored before the fillers, while the first arena and table still have
      // room. An operand meant to lie beyond them keeps handle 0 here and is pushed as a temporary
      // later.
      if (!c.firstBeyond) {
        f.values.loadConstant(f.constants.at(t.first));
        f.values.assignString(first);
      }
      if (!c.secondBeyond) {
        f.values.loadConstant(f.constants.at(t.second));
        f.values.assignString(second);
      }
      // What is stored from here on lies beyond the first arena (table).
      std::size_t fillers = 0;
      if (c.beyond == Beyond::firstArena) {
        const auto freeBlocks = f.freeList(f.firstArena());
        // The filler is sized from a single free block, so the method works only while the first
        // arena's free space is in one piece.
        ASSERT_EQ(freeBlocks.size(), 1u);
        f.store.allocateString(static_cast<std::uint16_t>(freeBlocks[0].second - 6));
        fillers = 1;
      } else {
        // Allocates one-byte strings until handle 2047, the last of the first table, has been
        // given out. The fillers are counted as they are made because variables stored earlier
        // already occupy some of the handles.
        for (StringHandle h = 0; h < 2047; ++fillers) h = f.store.allocateString(1);
      }
      if (c.firstBeyond) {
        f.temporary(t.first);
      } else {
        f.values.loadVariable(first);
      }
      if (c.secondBeyond) {
        f.temporary(t.second);
      } else {
        f.values.loadVariable(second);
      }
      // Confirms the set-up before the compare is trusted: each temporary must really lie outside
      // the first arena or table, or the case would pass without testing anything. References are
      // skipped, since those variables were deliberately stored inside.
      for (std::size_t i = 0; i < 2; ++i) {
        const std::uint16_t entry = f.values.stack().entries[i];
        if ((entry & StringStack::referenceBit) != 0) continue;
        if (c.beyond == Beyond::firstArena) {
          ASSERT_NE(f.arenaAndBlock(entry).first, f.firstArena());
        } else {
          ASSERT_GE(entry, 2048);
        }
      }
      EXPECT_EQ(f.values.compareStrings(), t.order);
      EXPECT_EQ(f.values.stack().top, 0);
      // The fillers and the variables remain, while temporaries must be gone. Operands beyond the
      // first arena or table add nothing to the sum because their variables stayed at 0.
      EXPECT_EQ(f.storedStrings(), fillers + (first != 0 ? 1u : 0u) + (second != 0 ? 1u : 0u));
      EXPECT_EQ(checkStringStore(f.store), "");
    }
  }
}

// Statements of the form "variable = source", and after each one exactly
// the non-empty variables hold storage.
TEST(StringValues, AssignmentsLeaveExactlyTheVariablesStored) {
  enum class Source { constant, variable, typed };
  struct Statement {
    int target;
    Source source;
    std::string text;  // constant or typed text
    int from = 0;      // source variable
  };
  // The statements run in order on two variables that start empty; `expected` holds both texts
  // after the last statement.
  struct Case {
    const char* name;
    std::vector<Statement> statements;
    std::array<std::string, 2> expected;
  };
  // The copying cases change one side after the copy, so two variables sharing storage would show
  // up as a wrong text. Assigning a variable to itself keeps "AD" only if the old storage isn't
  // released before the source has been read.
  const Case cases[] = {
      {"a constant replaces the old value",
       {{0, Source::constant, "JULIAN"}, {0, Source::constant, "GREGORIAN"}},
       {"GREGORIAN", ""}},
      {"variable to variable copies the bytes",
       {{0, Source::constant, "AD"}, {1, Source::variable, "", 0}, {0, Source::constant, "BC"}},
       {"BC", "AD"}},
      {"a later assignment to the copy leaves the original",
       {{0, Source::constant, "AD"}, {1, Source::variable, "", 0}, {1, Source::typed, "G"}},
       {"AD", "G"}},
      {"assigned to itself",
       {{0, Source::constant, "AD"}, {0, Source::variable, "", 0}},
       {"AD", ""}},
      {"an empty answer empties the variable",
       {{0, Source::typed, "Y"}, {0, Source::typed, ""}},
       {"", ""}},
      {"an empty variable empties the target",
       {{1, Source::constant, "J"}, {1, Source::variable, "", 0}},
       {"", ""}},
      {"an empty constant", {{0, Source::constant, "JULIAN"}, {0, Source::constant, ""}}, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValuesFixture f;
    std::array<StringHandle, 2> variables{};
    for (const Statement& s : c.statements) {
      switch (s.source) {
        case Source::constant: f.values.loadConstant(f.constants.at(s.text)); break;
        case Source::variable: f.values.loadVariable(variables[s.from]); break;
        case Source::typed: f.temporary(s.text); break;
      }
      f.values.assignString(variables[s.target]);
      ASSERT_EQ(f.values.stack().top, 0);
      ASSERT_EQ(checkStringStore(f.store), "");
      // Counting non-zero handles also catches sharing: two variables with the same handle would
      // give 2 here but only one stored string.
      std::size_t nonEmpty = 0;
      for (StringHandle v : variables) nonEmpty += v != 0 ? 1 : 0;
      ASSERT_EQ(f.storedStrings(), nonEmpty);
    }
    EXPECT_EQ(f.text(variables[0]), c.expected[0]);
    EXPECT_EQ(f.text(variables[1]), c.expected[1]);
  }
}

TEST(StringValues, TemporaryHandsOverItsHandleAndReferenceIsCopied) {
  ValuesFixture f;
  StringHandle a = 0;
  f.values.loadConstant(f.constants.at("JULIAN"));
  // A temporary's stack entry is the bare handle, without the reference bit, so it can be compared
  // directly with the variable that takes it over.
  const std::uint16_t temporary = f.values.stack().entries[0];
  f.values.assignString(a);
  EXPECT_EQ(a, temporary);  // no second copy was made

  StringHandle b = 0;
  f.values.loadVariable(a);
  EXPECT_EQ(f.values.stack().entries[0], a | StringStack::referenceBit);
  f.values.assignString(b);
  // Each variable owns its storage alone, so assigning from a reference has to allocate. With a
  // shared handle, releasing one variable's value would take the other's away.
  EXPECT_NE(b, a);
  EXPECT_EQ(f.text(b), "JULIAN");
}

TEST(StringValues, WritingATextDropsOnlyTemporaries) {
  ValuesFixture f;
  StringHandle a = 0;
  f.values.loadConstant(f.constants.at("AD"));
  f.values.assignString(a);
  struct Case {
    const char* name;
    std::function<void()> push;
    std::string text;
  };
  const Case cases[] = {
      {"constant", [&] { f.values.loadConstant(f.constants.at("Error! Retry please: ")); },
       "Error! Retry please: "},
      {"variable", [&] { f.values.loadVariable(a); }, "AD"},
      {"empty answer", [&] { f.temporary(""); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.push();
    // The bytes have to be read before popString, which gives a temporary's storage back.
    const StringBytes top = f.values.topString();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(top.bytes), top.length), c.text);
    f.values.popString();
    EXPECT_EQ(f.values.stack().top, 0);
    // Only the variable `a` may remain. A constant kept after the pop would make this 2, and a pop
    // that released the referenced variable would make it 0.
    EXPECT_EQ(f.storedStrings(), 1u);
    EXPECT_EQ(f.text(a), "AD");
  }
}

TEST(StringValues, FailuresLeaveTheVariableUnchanged) {
  struct Case {
    const char* name;
    StoreOptions options;
    std::uint16_t sourceLength;  // of the first variable's value
    bool copyFromVariable;       // else a typed string of sourceLength + 1
    RuntimeErrorCode error;
  };
  // The first case sits on the length limit: 32,750 bytes are stored as the source, and one byte
  // more is refused. In the second, the pool holds one string of 20,000 bytes but has no room for
  // another.
  const Case cases[] = {
      {"a typed string of 32,751 bytes", {}, 32750, false, stringTooLongError},
      {"no room in the pool for the copy",
       {.poolUnits = fixtures::arenaBlockUnits},
       20000,
       true,
       poolExhaustedError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValuesFixture f(c.options);
    StringHandle source = 0;
    StringHandle target = 0;
    const std::string longest(c.sourceLength, 'x');
    f.temporary(longest);
    f.values.assignString(source);
    ASSERT_EQ(f.text(source), longest);
    f.values.loadConstant(f.constants.at("J"));
    f.values.assignString(target);
    const std::string longer(c.sourceLength + 1u, 'y');
    // The target can still read "J" afterwards only if its old value is kept until the new one is
    // secured. In the copy case loadVariable pushes just a reference, so the allocation that fails
    // belongs to the assignment.
    EXPECT_EQ(f.errorOf([&] {
      if (c.copyFromVariable) {
        f.values.loadVariable(source);
      } else {
        f.temporary(longer);
      }
      f.values.assignString(target);
    }),
              c.error);
    EXPECT_EQ(f.text(target), "J");
    EXPECT_EQ(f.text(source), longest);
    EXPECT_EQ(checkStringStore(f.store), "");
  }
}

TEST(StringValues, StackMisuseIsRefusedBeforeAnythingIsStored) {
  ValuesFixture f;
  EXPECT_THROW(f.values.popString(), std::logic_error);
  bool written = false;
  EXPECT_THROW(f.values.writeTop([&](StringBytes) { written = true; }), std::logic_error);
  EXPECT_FALSE(written);
  f.values.loadConstant(f.constants.at("J"));
  EXPECT_THROW(f.values.compareStrings(), std::logic_error);
  // With "J" already there, four more fill the stack at five entries; a sixth is refused whether
  // it is a constant or a reference. Each "AD" has its own storage, so five strings are stored and
  // the refused "BC" left none.
  for (int i = 0; i < 4; ++i) f.values.loadConstant(f.constants.at("AD"));
  EXPECT_THROW(f.values.loadConstant(f.constants.at("BC")), std::logic_error);
  EXPECT_THROW(f.values.loadVariable(0), std::logic_error);
  EXPECT_EQ(f.storedStrings(), 5u);
  for (int i = 0; i < 5; ++i) f.values.popString();
  EXPECT_EQ(f.storedStrings(), 0u);
  // The stack is empty again here, so the refusal comes from the position, 65,520, lying past the
  // table, and not from the depth limit.
  EXPECT_THROW(f.values.loadConstant(0xFFF0), std::out_of_range);
}

// A constant's length field and its bytes must both lie inside the table;
// the cases sit on each side of the two bounds.
TEST(StringValues, ConstantTextStaysInsideTheTable) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> table;
    std::uint16_t position;
    std::optional<std::string> text;  // none: refused
  };
  std::vector<std::uint8_t> long257 = {0x01, 0x01};  // 257, low byte first
  long257.resize(2 + 257, 'x');
  std::vector<std::uint8_t> short257 = long257;
  short257.pop_back();
  // In the six-byte table, "AD" has its length at 0 and its bytes at 2 and 3, and the empty text's
  // length fills 4 and 5. Position 5 would need a byte at 6, so it is refused. For the 257-byte
  // text, reading only the low length byte would give length 1, and the shortened table would
  // wrongly be accepted.
  const Case cases[] = {
      {"text ends at the table's end", {2, 0, 'A', 'D', 0, 0}, 0, "AD"},
      {"empty text whose length ends the table", {2, 0, 'A', 'D', 0, 0}, 4, ""},
      {"length field half outside", {2, 0, 'A', 'D', 0, 0}, 5, std::nullopt},
      {"position at the table's end", {2, 0, 'A', 'D', 0, 0}, 6, std::nullopt},
      {"text one byte past the end", {3, 0, 'A', 'D'}, 0, std::nullopt},
      {"high length byte counts", long257, 0, std::string(257, 'x')},
      {"high length byte, one byte short", short257, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.text) {
      EXPECT_THROW(constantText(c.table, c.position), std::out_of_range);
      continue;
    }
    const std::span<const std::uint8_t> text = constantText(c.table, c.position);
    EXPECT_EQ(std::string(text.begin(), text.end()), *c.text);
    // The result is a view into the table, starting just after the two length bytes, so it is
    // valid only as long as the table is.
    EXPECT_EQ(text.data(), c.table.data() + c.position + 2);
  }
}

// The dialogue's statements over and over with its five variables: after
// every statement the stack is empty, no temporary holds storage, and the
// first arena holds exactly the blocks of the non-empty variables.
TEST(StringValues, DialogueStatementsLeaveNoTemporaryBehind) {
  ValuesFixture f;
  std::array<StringHandle, 5> variables{};
  // Plain strings that mirror what each variable should hold; every assignment updates both sides.
  std::array<std::string, 5> model{};
  // The fixed seed and the use of raw engine output make each run take the same steps, so a
  // reported step number can be reproduced.
  std::mt19937 random(1582);
  auto anyText = [&] { return sampleTexts[random() % sampleTexts.size()]; };
  for (int step = 0; step < 3000; ++step) {
    const int v = static_cast<int>(random() % 5);
    const int w = static_cast<int>(random() % 5);
    switch (random() % 6) {
      case 0: {  // variable = constant
        const std::string text = anyText();
        f.values.loadConstant(f.constants.at(text));
        f.values.assignString(variables[v]);
        model[v] = text;
        break;
      }
      // `v` and `w` may be equal, so self-assignment is covered here too.
      case 1:  // variable = variable
        f.values.loadVariable(variables[w]);
        f.values.assignString(variables[v]);
        model[v] = model[w];
        break;
      case 2: {  // if variable = constant
        const std::string text = anyText();
        f.values.loadVariable(variables[v]);
        f.values.loadConstant(f.constants.at(text));
        const StringOrder order = f.values.compareStrings();
        ASSERT_EQ(order == StringOrder::equal, model[v] == text);
        break;
      }
      case 3:  // write constant
        f.values.loadConstant(f.constants.at(anyText()));
        f.values.topString();
        f.values.popString();
        break;
      case 4:  // write variable
        f.values.loadVariable(variables[v]);
        ASSERT_EQ(f.values.topString().length, model[v].size());
        f.values.popString();
        break;
      case 5: {  // variable = typed answer
        // Lengths run from 0 to 39, so empty answers occur as well; the letter changes with the
        // step, which makes a stale value from an earlier step easier to notice.
        const std::string typed(random() % 40, static_cast<char>('a' + step % 26));
        f.temporary(typed);
        f.values.assignString(variables[v]);
        model[v] = typed;
        break;
      }
    }
    ASSERT_EQ(f.values.stack().top, 0) << "step " << step;
    std::size_t nonEmpty = 0;
    for (int i = 0; i < 5; ++i) {
      // All five variables are read back, not just the one assigned, so a statement that disturbs
      // another variable's text is caught at that step.
      ASSERT_EQ(f.text(variables[i]), model[i]) << "step " << step;
      nonEmpty += model[i].empty() ? 0 : 1;
    }
    ASSERT_EQ(f.storedStrings(), nonEmpty) << "step " << step;
    // Five short strings need little room, so a second arena would mean that storage is piling up
    // or not being reused.
    ASSERT_EQ(f.arenaCount(), 1u);
    ASSERT_EQ(checkStringStore(f.store), "") << "step " << step;
  }
}

}  // namespace
}  // namespace daycount
