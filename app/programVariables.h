// The program's global variables: every numeric one a SingleReal, every string
// one a StringHandle. beginProgramBody clears them (all bytes 0, handles 0).
#pragma once

#include "runtime/extendedReal.h"
#include "strings/stringStore.h"

namespace daycount {

struct NumericVariables {
  // Set by the dialogue.
  SingleReal dayIn, monthIn, yearIn, eraOffset, eraSign, dayNumber;
  // Set by the calendar arithmetic, in the order it computes them.
  SingleReal astronomicalYear, monthShift, shiftedYear, shiftedMonth, jdnGregorian, jdnJulian;
  SingleReal shiftedDayNumber, centuryCount, daysInPeriod, yearCount, dayOfShiftedYear;
  SingleReal shiftedMonthOut, dayOut, monthOut, astronomicalYearOut, yearOut;
};

struct StringVariables {
  StringHandle calendarChoice, targetCalendar, eraIn, eraOut, againAnswer;
};

struct ProgramVariables {
  NumericVariables numbers{};
  StringVariables strings{};
};

}  // namespace daycount
