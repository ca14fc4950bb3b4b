/*
 * Runs the built program on prepared standard input and arguments, and checks what it writes and
 * its exit status. One whole transcript is spelled out byte for byte, and the other tests compare
 * runs with each other or look at chosen rows. Each call of runBinary is a run of its own, so no
 * test depends on another or on their order.
 */
#include <gtest/gtest.h>

#include "tests/support/runBinary.h"

namespace daycount {
namespace {

using testing::runBinary;

TEST(PipeEndToEnd, OneConversionWritesItsTranscript) {
  const auto run = runBinary({}, "J\n1\n1\n2000\nAD\nN\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  // The comparison is exact, so any change to wording, spacing or blank rows fails here. The dates
  // lie 13 days apart: day 1 in the Julian calendar is day 14 in the Gregorian.
  EXPECT_EQ(run.standardOutput,
            "THE DAYCOUNT-MASTER (version 1.1)\n"
            "\n"
            "This program allows you to convert a Julian date into a Gregorian\n"
            "date, or the reverse.\n"
            "\n"
            "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J\n"
            "Day of the month (number, 1 to 31): ? 1\n"
            "Month (number, 1 to 12): ? 1\n"
            "Year AD or BC (number, 1 to 4800): ? 2000\n"
            "Indicate whether this is BC or AD (enter AD or BC): ? AD\n"
            "\n"
            "\n"
            "************************************************\n"
            "Julian (d/m/y)    1 - 1 - 2000  AD is\n"
            "Gregorian (d/m/y)  14 - 1 - 2000  AD\n"
            "(Julian Day number is  2451558 )\n"
            "************************************************\n"
            "\n"
            "Do you want to input another date? (Y/N)? N\n"
            "\n"
            "Goodbye!\n"
            "Please send any suggestions to: daycount@example.org (daycount maintainers)\n");
}

// The last answer without its line end is still an answer: the transcript is
// the one the same answers give with it, the result block shown and the end
// of input then ending the program at the next question.
TEST(PipeEndToEnd, LastAnswerWithoutItsLineEndIsTaken) {
  const auto ended = runBinary({}, "J\n1\n1\n2000\nAD\n");
  const std::string& transcript = ended.standardOutput;
  EXPECT_NE(transcript.find("\n(Julian Day number is  2451558 )\n"), std::string::npos)
      << transcript;
  // The leading line feed makes this match a whole row, and the row ends right after the question
  // mark because no answer was echoed.
  const std::string lastRow = "\nDo you want to input another date? (Y/N)?\n";
  // Without this stop, a shorter transcript would make the unsigned subtraction below wrap round
  // and substr throw.
  ASSERT_GE(transcript.size(), lastRow.size());
  EXPECT_EQ(transcript.substr(transcript.size() - lastRow.size()), lastRow);
  for (const char* input : {"J\n1\n1\n2000\nAD", "J\n1\n1\n2000\nAD\r"}) {
    const auto run = runBinary({}, input);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, transcript) << ::testing::PrintToString(input);
  }
}

TEST(PipeEndToEnd, CommandLineSettings) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    bool usageOnStandardError;
    std::string standardOutputStart;
  };
  const Case cases[] = {
      {{"--help"}, 0, false, "usage: daycount"},
      {{"--version"}, 0, false, "daycount "},
      {{"--bogus"}, 2, true, ""},
      {{"--mode", "9"}, 2, true, ""},
      {{"--memory", "1"}, 0, false, "Program too big"},
  };
  for (const Case& c : cases) {
    const auto run = runBinary(c.arguments, "");
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.arguments[0];
    // A search from the back that starts at position 0 can match only there, so this tests the
    // beginning of the output.
    EXPECT_EQ(run.standardOutput.rfind(c.standardOutputStart, 0), 0u)
        << c.arguments[0] << ": " << run.standardOutput;
    if (c.usageOnStandardError) {
      EXPECT_NE(run.standardError.find("usage: daycount"), std::string::npos) << run.standardError;
      EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    }
  }
  // The table compares only beginnings; this pins the whole message, which has no line end.
  EXPECT_EQ(runBinary({"--memory", "1"}, "").standardOutput, "Program too big");
}

// Both arithmetic models give the same transcript, fractions, rejections and
// the run-time error of an answer out of range included.
TEST(PipeEndToEnd, HardwareAndSoftwareArithmeticGiveTheSameTranscript) {
  // The closing 1E100 answers the year question and ends the run with an error, so it must stay
  // last.
  const std::string answers =
      "G\n1.5\n1\n2000\nAD\ny\nJ\n0.1\n2.7\n1582.9\nbc\nY\n"
      "g\n31\n2\n4800\nBC\ny\nJ\n-0\n&H1F\n12\n1E3\nad\nY\n"
      "G\n3.999999\n12.5\n12\n1\nAD\nY\nJ\n1\n1\n1E100\n";
  const auto software = runBinary({}, answers, {"87=N"});
  const auto hardware = runBinary({}, answers, {"87=Y"});
  EXPECT_EQ(software.exitStatus, 0);
  EXPECT_EQ(hardware.exitStatus, 0);
  EXPECT_EQ(software.standardOutput, hardware.standardOutput);
  // Equality alone would also hold if both runs went wrong alike, so a fractional day and the last
  // row are checked too.
  EXPECT_NE(software.standardOutput.find("Gregorian (d/m/y)    1.5 - 1 - 2000  AD is"),
            std::string::npos);
  // Starting at size - 2 skips the final line feed: in "a\nb\n" the search starts at 2, finds the
  // line feed at 1, and the row begins at 2.
  EXPECT_EQ(software.standardOutput.substr(
                software.standardOutput.rfind('\n', software.standardOutput.size() - 2) + 1),
            "Error 6 at pgm-ctr: 230\n");
}

}  // namespace
}  // namespace daycount
