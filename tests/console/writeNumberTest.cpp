#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "console/consoleOutput.h"
#include "console/writeNumber.h"
#include "tests/support/arithmeticHarness.h"

namespace daycount {
namespace {

// The 80-column colour text screen of the in-memory host, cleared.
struct ScreenFixture {
  ScreenFixture() {
    console.detectDisplay(false);
    console.initConsole();
    console.clearScreen();
  }
  void text(std::string_view bytes) {
    console.writeRun(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     static_cast<std::uint16_t>(bytes.size()));
  }
  void number(SingleReal value) {
    writeNumber(console, arithmetic.unit, arithmetic.errors, arithmetic.unit.load(value));
  }

  testing::ArithmeticHarness arithmetic{testing::arithmeticModels().front().make()};
  ConsoleOutput console{arithmetic.host};
};

TEST(WriteNumber, ANumberStartsOnANewLineOnlyWhenItDoesNotFitOnThisOne) {
  struct Case {
    int column;  // where the number starts; 81 is a wrap pending after a full row
    SingleReal value;
    const char* shown;  // as the row reads back, without its trailing blank
    bool onNextLine;
    int cursorRow, cursorColumn;  // after the number, its trailing blank included
  };
  const Case cases[] = {
      {75, 2451545.0f, " 2451545", true, 2, 10},
      {75, 12.0f, " 12", false, 1, 79},
      {71, 2451545.0f, " 2451545", false, 1, 80},  // ends just before the last cell
      {72, 2451545.0f, " 2451545", false, 2, 1},   // ends on the last cell
      {73, 2451545.0f, " 2451545", true, 2, 10},
      {78, 0.5f, " .5", true, 2, 5},
      {77, -0.5f, "-.5", false, 2, 1},
      {81, 12.0f, " 12", true, 2, 5},  // the pending wrap takes it to the next row
  };
  for (const Case& c : cases) {
    ScreenFixture f;
    const std::string before(static_cast<std::size_t>(c.column - 1), 'x');
    f.text(before);
    f.number(c.value);
    EXPECT_EQ(f.arithmetic.host.rowText(1), c.onNextLine ? before : before + c.shown) << c.column;
    EXPECT_EQ(f.arithmetic.host.rowText(2), c.onNextLine ? c.shown : "") << c.column;
    EXPECT_EQ(f.console.state().cursorRow, c.cursorRow) << c.column;
    EXPECT_EQ(f.console.state().cursorColumn, c.cursorColumn) << c.column;
    EXPECT_EQ(f.arithmetic.host.cursorRow(), c.cursorRow) << c.column;
    EXPECT_EQ(f.arithmetic.host.cursorColumn(), c.cursorColumn) << c.column;
  }
}

TEST(WriteNumber, TheBlanksAroundANumberSetItOffFromTheDialoguesDashes) {
  ScreenFixture f;
  f.number(15.0f);
  f.text("-");
  f.number(10.0f);
  f.text("-");
  f.number(1582.0f);
  EXPECT_EQ(f.arithmetic.host.rowText(1), " 15 - 10 - 1582");
  EXPECT_EQ(f.console.state().cursorColumn, 17);
}

TEST(WriteNumber, AValueThatIsNotFiniteIsError6WithNothingWritten) {
  for (const SingleReal value :
       {std::numeric_limits<SingleReal>::infinity(), -std::numeric_limits<SingleReal>::infinity(),
        std::numeric_limits<SingleReal>::quiet_NaN()}) {
    ScreenFixture f;
    f.text("abc");
    f.arithmetic.work.returnPoint = 100;
    EXPECT_THROW(f.number(value), ProgramEnded);
    EXPECT_EQ(f.arithmetic.work.currentErrorCode, 6);
    EXPECT_EQ(f.arithmetic.work.locationOffset, 99);
    EXPECT_EQ(f.arithmetic.host.rowText(1), "abc");
    EXPECT_EQ(f.arithmetic.host.rowText(2), "");
  }
}

}  // namespace
}  // namespace daycount
