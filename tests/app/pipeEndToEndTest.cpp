#include <gtest/gtest.h>

#include "tests/support/runBinary.h"

namespace daycount {
namespace {

using testing::runBinary;

TEST(PipeEndToEnd, OneConversionWritesItsTranscript) {
  const auto run = runBinary({}, "J\n1\n1\n2000\nAD\nN\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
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
    EXPECT_EQ(run.standardOutput.rfind(c.standardOutputStart, 0), 0u)
        << c.arguments[0] << ": " << run.standardOutput;
    if (c.usageOnStandardError) {
      EXPECT_NE(run.standardError.find("usage: daycount"), std::string::npos) << run.standardError;
      EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    }
  }
  EXPECT_EQ(runBinary({"--memory", "1"}, "").standardOutput, "Program too big");
}

}  // namespace
}  // namespace daycount
