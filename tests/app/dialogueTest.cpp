/*
 * Plays whole conversations with the program and compares the rows of text that result. runProgram
 * takes the answers in order and gives back an exit status and a transcript; concat builds the
 * expected rows from the shared greeting and farewell and the prompts below. Two tests compare the
 * complete transcript, while others look at fixed row positions and so depend on how many rows the
 * greeting and farewell have.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programRun.h"
#include "tests/support/questionTexts.h"

namespace daycount {
namespace {

using testing::runProgram;
using Rows = std::vector<std::string>;

// The prompts keep their trailing blank so that an answer can be appended directly, as the two
// share a row.
const std::string calendarPrompt =
    "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? ";
const std::string dayPrompt = "Day of the month (number, 1 to 31): ? ";
const std::string monthPrompt = "Month (number, 1 to 12): ? ";
const std::string yearPrompt = "Year AD or BC (number, 1 to 4800): ? ";
const std::string eraPrompt = "Indicate whether this is BC or AD (enter AD or BC): ? ";
const std::string againPrompt = "Do you want to input another date? (Y/N)? ";
const std::string frame(48, '*');

const Rows& greeting = testing::greetingRows;
const Rows& farewell = testing::farewellRows;

// The rows as the transcript shows them: trailing blanks are not written.
Rows concat(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  // For a row of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
  // becomes empty instead of failing.
  for (std::string& row : all) row.erase(row.find_last_not_of(' ') + 1);
  return all;
}

TEST(Dialogue, OneJulianConversionShowsTheWholeScreen) {
  const auto run = runProgram({"J", "1", "1", "2000", "AD", "N"});
  EXPECT_EQ(run.exitStatus, 0);
  const Rows expected =
      concat({greeting,
              {calendarPrompt + "J", dayPrompt + "1", monthPrompt + "1", yearPrompt + "2000",
               eraPrompt + "AD", "", "", frame, "Julian (d/m/y)    1 - 1 - 2000  AD is",
               "Gregorian (d/m/y)  14 - 1 - 2000  AD", "(Julian Day number is  2451558 )", frame,
               "", againPrompt + "N"},
              farewell});
  EXPECT_EQ(run.transcript, expected);
}

TEST(Dialogue, RejectedAnswersAreAskedAgainWithTheirOwnText) {
  // Refused answers are followed by the same question, accepted ones by the next: " J" passes
  // where "Julian" does not, and "bc" passes where the mixed-case "Ad" does not.
  const auto run = runProgram({"Julian", " J", "0", "32", "31", "13", "0", "12", "0", "4801",
                               "4800", "Ad", "B", "bc", "n"});
  // The era question has a shorter error text than the others. The day number follows from the
  // March-based formula: 275 days before December, plus 31, plus 365 for one shifted year, minus
  // 32083, gives -31412. Its minus sign takes the place of the blank before a positive number.
  const Rows expected = concat({greeting,
                                {calendarPrompt + "Julian",
                                 "Error! Retry please: ",
                                 calendarPrompt + " J",
                                 dayPrompt + "0",
                                 "Error! Retry please: ",
                                 dayPrompt + "32",
                                 "Error! Retry please: ",
                                 dayPrompt + "31",
                                 monthPrompt + "13",
                                 "Error! Retry please: ",
                                 monthPrompt + "0",
                                 "Error! Retry please: ",
                                 monthPrompt + "12",
                                 yearPrompt + "0",
                                 "Error! Retry please: ",
                                 yearPrompt + "4801",
                                 "Error! Retry please: ",
                                 yearPrompt + "4800",
                                 eraPrompt + "Ad",
                                 "Error! Retry: ",
                                 eraPrompt + "B",
                                 "Error! Retry: ",
                                 eraPrompt + "bc",
                                 "",
                                 "",
                                 frame,
                                 "Julian (d/m/y)    31 - 12 - 4800  BC is",
                                 "Gregorian (d/m/y)  23 - 11 - 4800  BC",
                                 "(Julian Day number is -31412 )",
                                 frame,
                                 "",
                                 againPrompt + "n"},
                                farewell});
  EXPECT_EQ(run.transcript, expected);
}

TEST(Dialogue, AcceptedAnswerVariants) {
  struct Case {
    std::vector<std::string_view> answers;
    std::string enteredLine;
  };
  // The row shows the value read, not the text typed: "01" comes back as 1, while 1.5 keeps its
  // fraction. "J,G" counts as J.
  const Case cases[] = {
      {{"j", "1", "1", "2000", "ad", "N"}, "Julian (d/m/y)    1 - 1 - 2000  AD is"},
      {{"g", "01", "1", "2000", "AD", "N"}, "Gregorian (d/m/y)    1 - 1 - 2000  AD is"},
      {{"J,G", "1", "1", "1", "bc", "N"}, "Julian (d/m/y)    1 - 1 - 1  BC is"},
      {{"G", "1.5", "1", "2000", "AD", "N"}, "Gregorian (d/m/y)    1.5 - 1 - 2000  AD is"},
  };
  for (const Case& c : cases) {
    const auto run = runProgram(c.answers);
    const Rows& rows = run.transcript;
    // Stops the test before rows[13] could be read past the end. That index is five greeting rows,
    // five questions, two empty rows and the frame.
    ASSERT_GE(rows.size(), 14u);
    EXPECT_EQ(rows[13], c.enteredLine);
  }
}

TEST(Dialogue, OnlyYStartsANewConversionWithOneEmptyLine) {
  // Even "yes" and "Y " with its blank end the program.
  for (const std::string_view ending : {"N", "n", "yes", "", "Y ", " no"}) {
    const auto run = runProgram({"J", "1", "1", "2000", "AD", ending});
    EXPECT_EQ(run.transcript.back(), farewell.back()) << ending;
    // One conversion takes 14 rows, from the calendar question to the again question; a repeated
    // question would make the count larger.
    EXPECT_EQ(run.transcript.size(), greeting.size() + 14 + farewell.size()) << ending;
  }
  const auto run = runProgram({"J", "1", "1", "2000", "AD", "y", "G", "1", "1", "2000", "AD", "N"});
  const Rows& rows = run.transcript;
  // The lower-case y tells this row from the later one answered with N. The ASSERT below must come
  // before the iterator is dereferenced.
  const auto again = std::find(rows.begin(), rows.end(), againPrompt + "y");
  ASSERT_NE(again, rows.end());
  EXPECT_EQ(*(again + 1), "");
  EXPECT_EQ(*(again + 2), calendarPrompt + "G");
  // Counted from the end: this result row, the day number, the frame, an empty row and the again
  // question, then three farewell rows.
  EXPECT_EQ(rows[rows.size() - 8], "Julian (d/m/y)  19 - 12 - 1999  AD");
}

TEST(Dialogue, EndOfInputEndsQuietlyWithStatusZero) {
  // The answers run out at the month question, so that prompt is the last row, without its
  // trailing blank and with no farewell after it.
  const auto run = runProgram({"J", "1"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.transcript.back(), "Month (number, 1 to 12): ?");
}

}  // namespace
}  // namespace daycount
