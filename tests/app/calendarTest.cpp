/*
 * Tests the calendar conversion at two levels. Rows of known dates are typed through the program's
 * dialogue and two lines of its transcript are compared; reversible rows are then fed back the
 * other way. A fixture also calls the date formulas directly and steps through the days of the
 * years -4799 to 4800 in both calendars. The rows pin absolute day numbers and the printed form,
 * while the sweep shows that no day is skipped or repeated.
 */
#include "app/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memoryPlatform.h"
#include "runtime/arithmeticSelection.h"
#include "runtime/environmentSwitch.h"
#include "runtime/startup.h"
#include "tests/support/programRun.h"

namespace daycount {
namespace {

// The numbers of the result block as the program writes them.
std::string shown(const std::string& number) { return " " + number + " "; }

// Each number brings a blank on both sides, so the line for J 1-1-2000 reads "Gregorian (d/m/y)
// 14 - 1 - 2000  AD", with two blanks before the day and two before the era.
std::string dateLine(const std::string& calendar, const char* label, const std::string& day,
                     const std::string& month, const std::string& year, const std::string& era) {
  return calendar + label + shown(day) + "-" + shown(month) + "-" + shown(year) + " " + era;
}

struct CalendarRow {
  const char* calendar;  // "J" or "G", as typed
  const char* day;
  const char* month;
  const char* year;
  const char* era;
  const char* dayNumber;  // as shown, sign position included
  const char* outDay;
  const char* outMonth;
  const char* outYear;
  const char* outEra;
  // Besides results in year 4801, false marks entries that the way back would not return: 31
  // February 2000 counts as 2 March and gives Julian 18 February, which converts back to 2 March.
  bool reversible;  // the result can be typed back in
};

// Entered date, its day number, the same day in the other calendar.
const CalendarRow calendarRows[] = {
    {"J", "1", "1", "2000", "AD", " 2451558", "14", "1", "2000", "AD", true},
    {"G", "1", "1", "2000", "AD", " 2451545", "19", "12", "1999", "AD", true},
    {"J", "4", "10", "1582", "AD", " 2299160", "14", "10", "1582", "AD", true},
    {"G", "15", "10", "1582", "AD", " 2299161", "5", "10", "1582", "AD", true},
    {"J", "1", "1", "4713", "BC", " 0", "24", "11", "4714", "BC", true},
    {"J", "1", "1", "1", "AD", " 1721424", "30", "12", "1", "BC", true},
    {"J", "3", "1", "1", "AD", " 1721426", "1", "1", "1", "AD", true},
    {"G", "31", "12", "1", "BC", " 1721425", "2", "1", "1", "AD", true},
    {"G", "29", "12", "1", "BC", " 1721423", "31", "12", "1", "BC", true},
    {"G", "1", "1", "4800", "BC", "-31738", "8", "2", "4800", "BC", true},
    {"J", "1", "1", "4800", "BC", "-31776", "24", "11", "4801", "BC", false},
    {"J", "31", "12", "4800", "AD", " 3474623", "3", "2", "4801", "AD", false},
    {"G", "31", "2", "2000", "AD", " 2451606", "18", "2", "2000", "AD", false},
    {"G", "1.5", "1", "2000", "AD", " 2451546", "19.5", "12", "1999", "AD", false},
    {"G", "1.1", "1", "2000", "AD", " 2451545", "19", "12", "1999", "AD", false},
};

const char* otherCalendar(const std::string& c) { return c == "J" ? "G" : "J"; }
std::string calendarName(const std::string& c) { return c == "J" ? "Julian" : "Gregorian"; }

// The result block's lines c and d for an entered date.
void expectConversion(const std::string& calendar, const std::string& day, const std::string& month,
                      const std::string& year, const std::string& era, const std::string& dayNumber,
                      const CalendarRow& result, const std::string& label) {
  const auto run = testing::runProgram({calendar, day, month, year, era, "N"});
  const auto& rows = run.transcript;
  // Guards the two indexes below. A failed ASSERT leaves only this helper, so the caller goes on
  // to its next conversion.
  ASSERT_GE(rows.size(), 16u) << label;
  EXPECT_EQ(rows[14], dateLine(calendarName(otherCalendar(calendar)), " (d/m/y) ", result.outDay,
                               result.outMonth, result.outYear, result.outEra))
      << label;
  EXPECT_EQ(rows[15], "(Julian Day number is " + dayNumber + " )") << label;
}

TEST(Calendar, TableRowsConvertThroughTheDialogueInBothDirections) {
  for (const CalendarRow& row : calendarRows) {
    const std::string label = std::string(row.calendar) + " " + row.day + "-" + row.month + "-" +
                              row.year + " " + row.era;
    expectConversion(row.calendar, row.day, row.month, row.year, row.era, row.dayNumber, row,
                     label);
    if (!row.reversible) continue;
    // The row's entry becomes the expected result; expectConversion reads only the out fields, so
    // the others stay empty. For J 1-1-2000 the way back types G 14-1-2000 and expects Julian
    // 1-1-2000 with the same day number, 2451558.
    const CalendarRow back{otherCalendar(row.calendar),
                           "",
                           "",
                           "",
                           "",
                           "",
                           row.day,
                           row.month,
                           row.year,
                           row.era,
                           false};
    expectConversion(otherCalendar(row.calendar), row.outDay, row.outMonth, row.outYear, row.outEra,
                     row.dayNumber, back, label + " reversed");
  }
}

// The arithmetic alone, over the whole domain: a minimal frame with the three
// services the formulas call.
class CalendarSweep : public ::testing::Test {
 protected:
  // unit() runs while services_ is being initialised and builds the arithmetic inside core_, so
  // core_ must stay declared before services_.
  CalendarSweep() : core_(host_), services_(core_.facilities, core_.work, unit(), registers_) {
    core_.facilities.install(FacilitySlot::intFloor,
                             [this] { registers_.top = unit().intFloor(registers_.top); });
    core_.facilities.install(FacilitySlot::checkArithmetic, [this] { unit().checkArithmetic(); });
  }

  // Builds the arithmetic on the first call and returns the same unit afterwards. The model,
  // picked by the switch "87", must be stored first because the unit is made from it.
  ArithmeticUnit& unit() {
    if (!core_.arithmetic) {
      core_.model =
          makeArithmeticModel(findSwitch(testing::withTestSwitches({}), "87") == SwitchValue::yes);
      core_.arithmetic.emplace(*core_.model, core_.work, core_.errors);
      core_.errors.attachArithmetic(*core_.arithmetic);
      core_.arithmetic->resetArithmetic();
    }
    return *core_.arithmetic;
  }

  // The day number of an astronomical year's date in the calendar named.
  SingleReal dayNumber(int day, int month, int astronomicalYear, bool gregorian) {
    v_.dayIn = static_cast<SingleReal>(day);
    v_.monthIn = static_cast<SingleReal>(month);
    v_.yearIn = static_cast<SingleReal>(astronomicalYear);
    // The era is held neutral, so the year goes in as an astronomical one: 1 BC is 0 and 4800 BC
    // is -4799.
    v_.eraOffset = 0;
    v_.eraSign = 1;
    dayNumbersOf(services_, v_);
    return gregorian ? v_.jdnGregorian : v_.jdnJulian;
  }

  platform::MemoryPlatform host_;
  RuntimeCore core_;
  ServiceRegisters registers_;
  ProgramServices services_;
  NumericVariables v_{};
};

// Holds for years of 0 and below too, since a multiple of 4 leaves remainder 0 whatever its sign.
// 1900 is a leap year only in the Julian calendar, 2000 in both.
bool isLeap(int year, bool gregorian) {
  if (!gregorian) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

TEST_F(CalendarSweep, EveryDayRisesByOneAndRoundTrips) {
  constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (const bool gregorian : {false, true}) {
    // The day before the sweep begins, so that 1 January -4799 is tested as a step of one like the
    // rest.
    SingleReal previous = dayNumber(31, 12, -4800, gregorian);
    for (int year = -4799; year <= 4800; ++year) {
      for (int month = 1; month <= 12; ++month) {
        const int days = monthDays[month - 1] + (month == 2 && isLeap(year, gregorian) ? 1 : 0);
        for (int day = 1; day <= days; ++day) {
          const SingleReal number = dayNumber(day, month, year, gregorian);
          // Comparing neighbours covers month ends, leap days and the step from year 0 to 1.
          // ASSERT stops at the first bad day, as a calendar has about 3.5 million of them here.
          ASSERT_EQ(number, previous + 1) << day << "-" << month << "-" << year;
          previous = number;
          // The same day number read back in its own calendar gives the date.
          v_.dayNumber = number;
          if (gregorian) {
            gregorianDateOf(services_, v_);
          } else {
            julianDateOf(services_, v_);
          }
          ASSERT_EQ(v_.dayOut, day) << day << "-" << month << "-" << year;
          ASSERT_EQ(v_.monthOut, month);
          ASSERT_EQ(v_.astronomicalYearOut, year);
        }
      }
    }
  }
  // Steps of one would still hold if a whole calendar were shifted, so these lines fix the two
  // against each other.
  EXPECT_EQ(dayNumber(5, 10, 1582, false), dayNumber(15, 10, 1582, true));
  EXPECT_EQ(dayNumber(1, 1, 2000, false) - dayNumber(1, 1, 2000, true), 13);
  // Around year 1 the gap runs the other way: 1 January is 1721424 in the Julian calendar and
  // 1721426 in the Gregorian.
  EXPECT_EQ(dayNumber(1, 1, 1, false) - dayNumber(1, 1, 1, true), -2);
}

}  // namespace
}  // namespace daycount
