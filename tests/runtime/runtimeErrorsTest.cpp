/*
 * Checks the text of run-time error reports and where they land on an in-memory screen. The
 * fixture joins a console to the arithmetic harness; a test writes some text, sets a return point
 * and raises an error, which prints the report and ends the program by throwing ProgramEnded. The
 * rows of the host are then compared with the expected text.
 */
#include "runtime/runtimeErrors.h"

#include <gtest/gtest.h>

#include <string>

#include "console/consoleOutput.h"
#include "runtime/facilityTable.h"
#include "tests/support/arithmeticHarness.h"

namespace daycount {
namespace {

TEST(FormatErrorNumber, SignPositionAndNoLeadingZeros) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, " 0"},
      {6, " 6"},
      {836, " 836"},
      {-5, "-5"},
      {983039, " 983039"},
      {INT32_MIN, "-2147483648"},
      {INT32_MAX, " 2147483647"},
  };
  for (const auto& [value, text] : cases) {
    // Eleven bytes are just enough for the sign position and ten digits, as INT32_MIN needs.
    std::array<std::uint8_t, 11> buffer{};
    const std::size_t length = formatErrorNumber(value, buffer);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(length)), text);
  }
}

// A console on the in-memory host with the run-time error frame behind it.
class ErrorReport : public ::testing::Test {
 protected:
  ErrorReport() {
    console_.detectDisplay(false);
    console_.initConsole();
    harness_.termination.attachScreen(console_);
    console_.clearScreen();
  }

  void write(const std::string& text) {
    console_.writeRun(reinterpret_cast<const std::uint8_t*>(text.data()),
                      static_cast<std::uint16_t>(text.size()));
  }
  // Raises the error as a call returning to `returnPoint` would; true when it
  // ended the program.
  bool raise(RuntimeErrorCode code, std::uint16_t returnPoint) {
    work_.returnPoint = returnPoint;
    try {
      harness_.errors.raiseError(code);
    } catch (const ProgramEnded& end) {
      // A normal return and an end with a nonzero status both give false, so ASSERT_TRUE rules out
      // either.
      return end.exitStatus == 0;
    }
    return false;
  }

  // Must stay the first member: the references and the console below are initialised from it, in
  // order of declaration.
  testing::ArithmeticHarness harness_{makeSoftwareExtended()};
  platform::MemoryPlatform& host_ = harness_.host;
  WorkArea& work_ = harness_.work;
  ArithmeticUnit& unit_ = harness_.unit;
  ConsoleOutput console_{harness_.host};
};

TEST_F(ErrorReport, StartsOnANewLineAndEndsWithoutOne) {
  write("first line");
  console_.endLine();
  ASSERT_TRUE(raise(6, 837));
  EXPECT_EQ(host_.rowText(1), "first line");
  // The report ends the current line even when that line is empty, so row 2 stays blank.
  EXPECT_EQ(host_.rowText(2), "");
  EXPECT_EQ(host_.rowText(3), "Error 6 at pgm-ctr: 836");
  // The cursor stands right behind the report, visible again.
  EXPECT_EQ(host_.cursorRow(), 3);
  // The report has 23 characters, which leaves the cursor in column 24.
  EXPECT_EQ(host_.cursorColumn(), 24);
  EXPECT_TRUE(host_.cursorVisible());
}

TEST_F(ErrorReport, InTheMiddleOfALineEndsThatLineFirst) {
  write("Day of the month (number, 1 to 31): ? 1E100");
  ASSERT_TRUE(raise(6, 173));
  EXPECT_EQ(host_.rowText(1), "Day of the month (number, 1 to 31): ? 1E100");
  EXPECT_EQ(host_.rowText(2), "Error 6 at pgm-ctr: 172");
}

TEST_F(ErrorReport, AtTheBottomOfTheWindowScrolls) {
  // Fills rows 1 to 23, so that "last" stands on row 24 and the line end before the report scrolls
  // everything up by one.
  for (int row = 1; row <= 23; ++row) {
    write("row " + std::to_string(row));
    console_.endLine();
  }
  write("last");
  ASSERT_TRUE(raise(11, 300));
  EXPECT_EQ(host_.rowText(1), "row 2");
  EXPECT_EQ(host_.rowText(23), "last");
  EXPECT_EQ(host_.rowText(24), "Error 11 at pgm-ctr: 299");
  EXPECT_EQ(host_.rowText(25), "");
}

TEST_F(ErrorReport, InternalErrorsHaveNoLocation) {
  for (const RuntimeErrorCode code : {RuntimeErrorCode{242}, RuntimeErrorCode{244}}) {
    console_.clearScreen();
    // The return point is set, yet must not show up in the text.
    ASSERT_TRUE(raise(code, 500));
    EXPECT_EQ(host_.rowText(2), "Error " + std::to_string(code));
  }
}

TEST_F(ErrorReport, PendingArithmeticFaultTakesPrecedence) {
  // 2^62 squared is 2^124, and squared again 2^248, which the extended format still holds; only
  // the store overflows.
  const ExtendedReal huge = unit_.multiply(unit_.constant(1LL << 62), unit_.constant(1LL << 62));
  unit_.store(unit_.multiply(huge, huge));  // far beyond binary32: overflow recorded
  ASSERT_EQ(work_.pendingArithmeticError, 6);
  ASSERT_TRUE(raise(7, 1001));
  EXPECT_EQ(host_.rowText(2), "Error 6 at pgm-ctr: 1000");
  EXPECT_EQ(work_.pendingArithmeticError, 0);
  EXPECT_EQ(harness_.model->controlWord(), work_.controlWords.defaultWord);
}

TEST_F(ErrorReport, AMissingServiceIsError244) {
  // Nothing is entered in the table, so the call ends in the error handler it was given.
  const FacilityTable table(harness_.errors);
  work_.returnPoint = 400;
  EXPECT_THROW(table.call(std::uint16_t{7}), ProgramEnded);
  EXPECT_EQ(host_.rowText(2), "Error 244");
}

}  // namespace
}  // namespace daycount
