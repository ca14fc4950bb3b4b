/*
 * Checks how strings and numbers are taken one after another from a single typed answer, and what
 * each taking leaves behind. The fixture holds the answer line, the string stack and the
 * arithmetic unit; string and number items move the same read position on, so both kinds can be
 * mixed. An answer has to be typed before its items are taken, and taking from an exhausted answer
 * is expected to give an empty string or zero.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <string_view>
#include <vector>

#include "console/answerConversion.h"
#include "runtime/arithmeticSelection.h"
#include "runtime/arithmeticUnit.h"
#include "strings/stringStoreCheck.h"
#include "strings/stringValues.h"
#include "tests/strings/storeFixture.h"

namespace daycount {
namespace {

// An answer in the AnswerLine, taken item by item as the dialogue takes it.
class AnswerFixture : public fixtures::StoreFixture {
 public:
  AnswerFixture()
      : model(makeArithmeticModel(true)),
        unit(*model, work, errors),
        values(store, {}),
        conversion(answer, values, unit) {
    errors.attachArithmetic(unit);
    unit.resetArithmetic();
    store.setUpStringStore();
  }

  void type(std::string_view text) {
    // A fresh AnswerLine puts the read position back to its start and drops what a longer earlier
    // answer left. The text must fit into bytes, since the copy takes its length from the text
    // alone.
    answer = AnswerLine{};
    std::copy(text.begin(), text.end(), answer.bytes.begin());
    answer.length = answer.remaining = static_cast<std::uint16_t>(text.size());
  }
  std::string stringItem() {
    conversion.nextStringItem();
    EXPECT_EQ(values.stack().top, 1);
    // top is a pointer and a length, so the text is copied into item before the pop gives the
    // string up.
    const StringBytes top = values.topString();
    std::string item(reinterpret_cast<const char*>(top.bytes), top.length);
    values.popString();
    EXPECT_EQ(checkStringStore(store), "");
    return item;
  }
  SingleReal numberItem() { return unit.store(conversion.nextNumberItem()); }
  std::string rest() const {
    const auto* at = reinterpret_cast<const char*>(answer.bytes.data()) + answer.readPosition;
    return {at, answer.remaining};
  }

  // Members are built in this order: the model before the unit that takes it, and answer, values
  // and unit before the conversion that works on them.
  std::unique_ptr<ExtendedModel> model;
  ArithmeticUnit unit;
  AnswerLine answer;
  StringValues values;
  AnswerConversion conversion;
};

TEST(AnswerItems, StringItemsQuotedAndUnquoted) {
  struct Case {
    std::string answer;
    std::vector<std::string> items;  // taken one after the other
    std::string rest;                // what is left behind the last item
  };
  const Case cases[] = {
      {"", {"", ""}, ""},
      {"   j", {"j"}, ""},
      {"\t\nj", {"j"}, ""},
      {"j ", {"j "}, ""},  // trailing blanks stay in the item
      {"\"j\"", {"j"}, ""},
      {"\" j \"", {" j "}, ""},
      {"J,G", {"J"}, "G"},
      {"J,G", {"J", "G", ""}, ""},
      {"J , G", {"J ", "G"}, ""},
      {"\"A,B\"", {"A,B"}, ""},
      {"\"AB", {"AB"}, ""},
      {"\"AB\"CD", {"AB"}, "CD"},
      {"\"AB\"CD", {"AB", "CD"}, ""},
      {"\"A\"  , B", {"A", "B"}, ""},
      {"a\"b\"", {"a\"b\""}, ""},  // quotes inside an unquoted item are ordinary bytes
      {"\"\",x", {"", "x"}, ""},
      {",G", {"", "G"}, ""},
      {"J,", {"J", ""}, ""},
      {std::string("\0\xFF\x1B", 3), {std::string("\0\xFF\x1B", 3)}, ""},
  };
  for (const Case& c : cases) {
    AnswerFixture f;
    f.type(c.answer);
    for (const std::string& item : c.items) {
      EXPECT_EQ(f.stringItem(), item) << ::testing::PrintToString(c.answer);
    }
    EXPECT_EQ(f.rest(), c.rest) << ::testing::PrintToString(c.answer);
  }
}

TEST(AnswerItems, AnUnclosedQuoteRunsToTheEndOfAFullAnswer) {
  AnswerFixture f;
  // With the opening quote this makes an answer of 255 bytes, and no closing quote ends it.
  const std::string item(254, 'x');
  f.type("\"" + item);
  EXPECT_EQ(f.stringItem(), item);
  EXPECT_EQ(f.rest(), "");
}

TEST(AnswerItems, NumberItemsAndWhatTheyLeave) {
  struct Case {
    std::string answer;
    std::vector<SingleReal> items;
    std::string rest;
  };
  const Case cases[] = {
      {"", {0.0f, 0.0f}, ""},
      {"  12  ", {12.0f}, ""},
      {"12,5", {12.0f}, "5"},
      {"12 , 5", {12.0f, 5.0f}, ""},
      {"1 2", {1.0f}, "2"},
      {"1 2", {1.0f, 2.0f}, ""},
      {"12abc", {12.0f}, "abc"},
      {"12abc", {12.0f, 0.0f}, "abc"},  // text that is no number stays where it is
      {"+-5", {0.0f}, "-5"},
      {"--5", {-0.0f, -5.0f}, ""},
      {"&H1F,&B1,&7", {31.0f, 1.0f, 7.0f}, ""},
      {"-&H10", {-0.0f}, "&H10"},
      {"1E3,", {1000.0f, 0.0f}, ""},
  };
  for (const Case& c : cases) {
    AnswerFixture f;
    f.type(c.answer);
    for (const SingleReal item : c.items) {
      // The bits are compared because -0.0f == 0.0f holds. In "--5" the first item takes one minus
      // sign and gives -0.0f, and the second reads "-5".
      EXPECT_EQ(std::bit_cast<std::uint32_t>(f.numberItem()), std::bit_cast<std::uint32_t>(item))
          << ::testing::PrintToString(c.answer);
    }
    EXPECT_EQ(f.rest(), c.rest) << ::testing::PrintToString(c.answer);
    EXPECT_EQ(f.work.pendingArithmeticError, 0);
  }
}

TEST(AnswerItems, NumbersAndStringsFromOneAnswer) {
  AnswerFixture f;
  f.type(" 15 , \"AD\" ,x");
  // The number also takes the blank and the comma behind it, so the next item starts at the quote.
  // After "x" nothing is left, and the last number is 0.
  EXPECT_EQ(f.numberItem(), 15.0f);
  EXPECT_EQ(f.stringItem(), "AD");
  EXPECT_EQ(f.stringItem(), "x");
  EXPECT_EQ(f.numberItem(), 0.0f);
}

}  // namespace
}  // namespace daycount
