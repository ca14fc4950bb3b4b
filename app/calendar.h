// The calendar arithmetic: the Julian Day number of a date in both calendars
// (March-based integer formulas, years counted from 1 March 4801 BC), the date
// of a day number in either calendar, and the result's year in the era
// numbering shown to the user.
//
// Every step is one expression in the extended working format, stored once
// into its SingleReal variable and followed by checkArithmetic; floor is
// intFloor. For accepted whole-number answers every value stays below 2^24 in
// magnitude, so every step is exact and every floor is exact.
#pragma once

#include "app/programServices.h"
#include "app/programVariables.h"

namespace daycount {

// Reads dayIn, monthIn, yearIn, eraOffset, eraSign; sets astronomicalYear,
// monthShift, shiftedYear, shiftedMonth, jdnGregorian, jdnJulian.
void dayNumbersOf(ProgramServices& services, NumericVariables& v);
// From dayNumber: the Gregorian date (used when the entered date is Julian).
void gregorianDateOf(ProgramServices& services, NumericVariables& v);
// From dayNumber: the Julian date (used when the entered date is Gregorian).
void julianDateOf(ProgramServices& services, NumericVariables& v);
// Sets yearOut and eraOut from astronomicalYearOut, eraOffset, eraSign, eraIn.
void eraYearOf(ProgramServices& services, ProgramVariables& variables);

}  // namespace daycount
