/*
 * Runs the program inside the test process on an in-memory host whose machine answers (DOS
 * version, processor, memory) each test can set. The tests cover the checks made before the
 * dialogue, the control words start-up prepares, and how number answers are accepted, rejected or
 * end the run. Most go through a complete run; the control word test calls prepareProgram and then
 * beginProgramBody itself, to look at the state after each.
 */
#include <gtest/gtest.h>

#include "app/daycountProgram.h"
#include "runtime/buildSettings.h"
#include "tests/support/programRun.h"

namespace daycount {
namespace {

using platform::MachineAnswers;
using platform::ProcessorClass;

TEST(Startup, RefusalsInTheirOrderWithoutALineEnd) {
  struct Case {
    const char* label;
    platform::DosVersion dos;
    ProcessorClass processor;
    std::uint32_t memoryKib;
    const char* message;
  };
  // The rows with several shortcomings settle the order: DOS version first, then memory, then
  // processor. An 8086 with 16 KiB is told "Program too big", not that its processor is wrong.
  const Case cases[] = {
      {"DOS 1", {1, 0}, ProcessorClass::i80286OrLater, 640, "Requires DOS 2/3.XX"},
      {"DOS 1, 8086, little memory", {1, 10}, ProcessorClass::i8086, 16, "Requires DOS 2/3.XX"},
      {"too little memory", {3, 30}, ProcessorClass::i80286OrLater, 16, "Program too big"},
      {"8086, little memory", {3, 30}, ProcessorClass::i8086, 16, "Program too big"},
      {"8086", {3, 30}, ProcessorClass::i8086, 640, "No 80286/80386"},
      {"DOS 2.0", {2, 0}, ProcessorClass::i80286OrLater, 640, ""},
  };
  for (const Case& c : cases) {
    MachineAnswers machine;
    machine.dos = c.dos;
    machine.processor = c.processor;
    machine.memoryKib = c.memoryKib;
    testing::TranscriptPlatform host(machine, testing::withTestSwitches({}));
    host.typeText("N\r");
    EXPECT_EQ(runDaycount(host), 0) << c.label;
    EXPECT_EQ(host.standardOutput(), c.message) << c.label;
    if (*c.message != '\0') {
      EXPECT_TRUE(host.transcript().empty()) << c.label << ": the console was never used";
    }
  }
}

TEST(Startup, MemoryNeededIsTheFixedAreasAndOneArena) {
  // A paragraph is 16 bytes, and adding 1023 rounds up to whole KiB: 5000 paragraphs are 80000
  // bytes, which gives 79.
  const std::uint32_t neededKib =
      (memoryMapFor(daycountAreaSizes).neededParagraphs * 16 + 1023) / 1024;
  for (const std::uint32_t kib : {neededKib - 1, neededKib + 1}) {
    MachineAnswers machine;
    machine.memoryKib = kib;
    const auto run = testing::runProgram({"J", "1", "1", "2000", "AD", "N"}, machine);
    const bool refused = kib < neededKib;
    // A refusal goes to standard output and leaves the console transcript empty, so an empty
    // transcript marks a refused run.
    EXPECT_EQ(run.transcript.empty(), refused) << kib;
  }
}

// The words start-up prepares: each fixed part ORed with the bits the unit's
// initial control word (037Fh) reserves, bit 6 of E040h. The program body
// starts under the default word.
TEST(Startup, ControlWordsCarryTheReservedBitsOfTheInitialWord) {
  struct Word {
    const char* name;
    std::uint16_t ControlWords::*field;
    std::uint16_t prepared;     // from the initial word 037Fh
    std::uint16_t allReserved;  // were every reserved bit set: E040h
  };
  const Word words[] = {
      {"default", &ControlWords::defaultWord, 0x1372, 0xF372},
      {"floor", &ControlWords::floorWord, 0x1772, 0xF772},
  };
  testing::TranscriptPlatform host({}, testing::withTestSwitches({}));
  RuntimeCore core(host);
  DaycountProgram program(core);
  // An empty optional means start-up was not refused; the words below are meaningful only then.
  ASSERT_EQ(prepareProgram(core, program), std::nullopt);
  for (const Word& w : words) EXPECT_EQ(core.work.controlWords.*w.field, w.prepared) << w.name;
  beginProgramBody(core, program);
  for (const Word& w : words) EXPECT_EQ(core.work.controlWords.*w.field, w.prepared) << w.name;
  EXPECT_EQ(core.model->controlWord(), 0x1372);
  // Same precision and rounding bits as the default word, but with all six exceptions masked.
  EXPECT_EQ(ControlWords::quietWord, 0x133F);

  // An initial word made of just the reserved bits lets every one of them through: 1372h | E040h =
  // F372h.
  core.arithmetic->prepareControlWords(0xE040);
  for (const Word& w : words) EXPECT_EQ(core.work.controlWords.*w.field, w.allReserved) << w.name;
}

// The position of each error's failing call is fixed; these are the store of
// the day answer and of the month answer.
TEST(Startup, ArithmeticFaultOfAnAnswerIsReportedAtItsStore) {
  struct Case {
    std::vector<std::string_view> answers;
    std::string lastRow;
  };
  // 1E100 and 4E38 are too large for a single, so storing the day faults. 1E4931 still fits the
  // extended format and faults at the month's store; 1E-4933 already faults while its power of ten
  // is formed, yet is reported at the same position.
  const Case cases[] = {
      {{"J", "1E100"}, "Error 6 at pgm-ctr: 172"},
      {{"J", "4E38"}, "Error 6 at pgm-ctr: 172"},
      {{"G", "1", "1E4931"}, "Error 6 at pgm-ctr: 201"},
      {{"G", "1", "1E-4933"}, "Error 6 at pgm-ctr: 201"},
  };
  for (const Case& c : cases) {
    const auto run = testing::runProgram(c.answers);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_GE(run.transcript.size(), 2u);
    EXPECT_EQ(run.transcript.back(), c.lastRow) << c.answers.back();
  }
}

TEST(Startup, NumberAnswersThroughTheDialogue) {
  struct Case {
    std::string_view day;
    bool accepted;
    std::string shownDay;
  };
  // "-0" and "abc" convert to zero, below the range. "1E4932" becomes a finite value that a single
  // can hold, so it is rejected as a day instead of ending the run like 1E100.
  const Case cases[] = {
      {"&H1F", true, "31"},  {"1.5", true, "1.5"},  {"-0", false, ""},  {"abc", false, ""},
      {"1E4932", false, ""}, {"12abc", true, "12"}, {" 7 ", true, "7"}, {"31.5", false, ""},
  };
  for (const Case& c : cases) {
    // The list serves both outcomes. After a rejected day, "3" is the new day and 1 and 2000 are
    // month and year. After an accepted one, "3" is the month, "1" the year, and "2000" lands on
    // the era question, which then has to ask again before it gets "AD".
    const auto run = testing::runProgram({"J", c.day, "3", "1", "2000", "AD", "N"});
    const auto& rows = run.transcript;
    ASSERT_GE(rows.size(), 8u);
    // Rows 5 and 6 hold the calendar and day questions, so row 7 is either the complaint about the
    // day or the next question.
    const bool rejected = rows[7] == "Error! Retry please:";
    EXPECT_EQ(!rejected, c.accepted) << c.day;
    if (c.accepted) {
      const auto entered = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.rfind("Julian (d/m/y)", 0) == 0;
      });
      ASSERT_NE(entered, rows.end()) << c.day;
      EXPECT_EQ(entered->rfind("Julian (d/m/y)    " + c.shownDay + " - ", 0), 0u) << *entered;
    }
  }
}

}  // namespace
}  // namespace daycount
