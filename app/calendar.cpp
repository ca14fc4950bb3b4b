// The day numbers count days from noon of 1 January 4713 BC (Julian), day 0.
// Both calendars are worked in a year that starts on 1 March, so that the
// leap day is the last day of its year and every month before it has a fixed
// place, and in years counted from 1 March 4801 BC (year -4800), so that no
// value in the range is negative.
//
// From a date (dayNumbersOf):
//   monthShift = floor((14 - month) / 12)   1 for January and February, else 0
//   shiftedYear = year + 4800 - monthShift  January and February belong to the year before
//   shiftedMonth = month + 12 x monthShift - 3   0 for March to 11 for February
// The months from March run 31 30 31 30 31 | 31 30 31 30 31 | 31 28: five
// months of 153 days twice, then January and February, so the days before
// month m of the shifted year are floor((153 m + 2) / 5) (0, 31, 61, 92,
// 122, 153, ...): 153 / 5 is the mean month, and the 2 puts each rounding on
// the right side of a month's start. The whole years before add 365 a year,
// a leap day every 4 years, and for the Gregorian calendar none every 100
// years but one again every 400. 32045 (Gregorian) and 32083 (Julian) are
// one more than the days from 1 March 4801 BC of each calendar to day 0.
//
// Back from a day number (gregorianDateOf, julianDateOf), the same steps in
// reverse. Days from 1 March 4801 BC: the day number + 32044 (Gregorian) or
// + 32082 (Julian). A Gregorian 400 years are 146097 days, four centuries
// of which the last is one day longer, so floor((4 x days + 3) / 146097) is
// the century (the 3 gives the long century's extra day to it) and what is
// left the days in it; the Julian calendar has no centuries to take out.
// Four years are 1461 days, the last one day longer, so likewise
// floor((4 x days + 3) / 1461) is the year in the century and what is left
// the day of the shifted year. floor((5 x day + 2) / 153) undoes the months'
// step, and a month of 10 or 11 (January, February) moves into the next year.
#include "app/calendar.h"

#include <bit>

#include "app/constantTexts.h"

namespace daycount {

namespace {

// A variable of the step and the integer that a read of it carries, once the
// step knows it (else 0): after a statement of the step stored a known
// integer in it as it is, or after a later statement's read of an input
// carried one. Between that and a later statement of the step come only the
// unit's own operations and the arithmetic check, so the variable still holds
// it: the later statement takes the integer without reading the variable.
// `zero`: a statement of the step stored a zero. It is taken as a known zero
// of the variable's sign, which every operation treats as the zero a read
// would give.
struct Kept {
  const SingleReal& variable;
  std::int64_t integer;
  bool zero = false;
};

// A binary32 zero, as the working format holds it.
ExtendedReal zeroOf(SingleReal zero) {
  return {0,
          static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(zero) >> 16 & extendedSignBit)};
}

// The expression helpers of one statement: a variable read or a constant
// loaded into the working format, and the rounding store that ends it.
// Always inline, like the operators between them. `leaves`: what comes
// before the statement's reads and constants. Before those of a statement
// that follows another in the same step, only the unit's own operations and
// the arithmetic check (which reads no flag) come: they need not test the
// unit's flag note. A statement works through its own copy of the services,
// which no call sees: their pointers then stay in registers across the
// services' calls, where the step's would be read again after each one.
template <Operands leaves>
class Statement {
 public:
  explicit Statement(ProgramServices& services) : services_(services) {}
  [[gnu::always_inline]] Real read(SingleReal variable) const {
    return Real(services_, services_.arithmetic().loadCarrying(variable, leaves));
  }
  // A variable stored earlier in the step: only a later statement reads one.
  [[gnu::always_inline]] Real read(const Kept& stored) const
      requires(leaves == Operands::justGiven) {
    if (stored.integer != 0) return Real(services_, WorkingValue::ofSmallInteger(stored.integer));
    if (stored.zero) return Real(services_, WorkingValue::ofZero(zeroOf(stored.variable)));
    return read(stored.variable);
  }
  // An input that more than one later statement reads: the first read keeps
  // the integer it carried for the next.
  [[gnu::always_inline]] Real read(Kept& input) const requires(leaves == Operands::justGiven) {
    if (input.integer != 0) return Real(services_, WorkingValue::ofSmallInteger(input.integer));
    const WorkingValue value = services_.arithmetic().loadCarrying(input.variable, leaves);
    if (value.known) input.integer = value.integer;
    return Real(services_, value);
  }
  [[gnu::always_inline]] Real constant(std::int64_t value) const {
    return Real(services_, services_.arithmetic().constant(value, leaves));
  }
  [[gnu::always_inline]] Kept store(SingleReal& variable, Real value, Site site) const {
    const WorkingValue result = value.workingValue();
    variable = services_.arithmetic().store(result, Operands::justGiven);
    services_.checkArithmetic(site);
    return {variable, ArithmeticUnit::storesAsItIs(result) ? result.integer : 0,
            (std::bit_cast<std::uint32_t>(variable) << 1) == 0};
  }

 private:
  mutable ProgramServices services_;
};

// A step's first statement, and those after it.
using FirstStatement = Statement<Operands::any>;
using LaterStatement = Statement<Operands::justGiven>;

// The common tail of both inverse conversions, from daysInPeriod and centuryCount.
void dateFromPeriod(ProgramServices& services, NumericVariables& v, const Kept& centuryCount,
                    const Kept& daysInPeriod) {
  const LaterStatement s(services);
  const Kept yearCount = s.store(
      v.yearCount, floor((s.read(daysInPeriod) * s.constant(4) + s.constant(3)) / s.constant(1461)),
      Site::yearCountStore);
  const Kept dayOfShiftedYear =
      s.store(v.dayOfShiftedYear,
              s.read(daysInPeriod) - floor((s.read(yearCount) * s.constant(1461)) / s.constant(4)),
              Site::dayOfShiftedYearStore);
  const Kept shiftedMonthOut =
      s.store(v.shiftedMonthOut,
              floor((s.read(dayOfShiftedYear) * s.constant(5) + s.constant(2)) / s.constant(153)),
              Site::shiftedMonthOutStore);
  s.store(v.dayOut,
          s.read(dayOfShiftedYear) -
              floor((s.read(shiftedMonthOut) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.constant(1),
          Site::dayOutStore);
  s.store(v.monthOut,
          (s.constant(3) + s.read(shiftedMonthOut)) -
              floor(s.read(shiftedMonthOut) / s.constant(10)) * s.constant(12),
          Site::monthOutStore);
  s.store(v.astronomicalYearOut,
          s.constant(100) * s.read(centuryCount) + s.read(yearCount) - s.constant(4800) +
              floor(s.read(shiftedMonthOut) / s.constant(10)),
          Site::astronomicalYearOutStore);
}

}  // namespace

void dayNumbersOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Kept astronomicalYear = first.store(
      v.astronomicalYear, (first.read(v.eraOffset) + first.read(v.yearIn)) * first.read(v.eraSign),
      Site::astronomicalYearStore);
  const LaterStatement s(services);
  Kept monthIn{v.monthIn, 0};
  Kept dayIn{v.dayIn, 0};
  const Kept monthShift =
      s.store(v.monthShift, floor((s.constant(14) - s.read(monthIn)) / s.constant(12)),
              Site::monthShiftStore);
  const Kept shiftedYear =
      s.store(v.shiftedYear, s.constant(4800) + s.read(astronomicalYear) - s.read(monthShift),
              Site::shiftedYearStore);
  const Kept shiftedMonth =
      s.store(v.shiftedMonth, s.read(monthShift) * s.constant(12) + s.read(monthIn) - s.constant(3),
              Site::shiftedMonthStore);
  s.store(v.jdnGregorian,
          floor((s.read(shiftedMonth) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.read(dayIn) + s.constant(365) * s.read(shiftedYear) +
              floor(s.read(shiftedYear) / s.constant(4)) -
              floor(s.read(shiftedYear) / s.constant(100)) +
              floor(s.read(shiftedYear) / s.constant(400)) - s.constant(32045),
          Site::jdnGregorianStore);
  s.store(v.jdnJulian,
          floor((s.read(shiftedMonth) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.read(dayIn) + s.constant(365) * s.read(shiftedYear) +
              floor(s.read(shiftedYear) / s.constant(4)) - s.constant(32083),
          Site::jdnJulianStore);
}

void gregorianDateOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Kept shiftedDayNumber =
      first.store(v.shiftedDayNumber, first.constant(32044) + first.read(v.dayNumber),
                  Site::shiftedDayNumberStore);
  const LaterStatement s(services);
  const Kept centuryCount = s.store(
      v.centuryCount,
      floor((s.read(shiftedDayNumber) * s.constant(4) + s.constant(3)) / s.constant(146097)),
      Site::centuryCountStore);
  const Kept daysInPeriod = s.store(
      v.daysInPeriod,
      s.read(shiftedDayNumber) - floor((s.constant(146097) * s.read(centuryCount)) / s.constant(4)),
      Site::gregorianDaysInPeriodStore);
  dateFromPeriod(services, v, centuryCount, daysInPeriod);
}

void julianDateOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Kept centuryCount = first.store(v.centuryCount, first.constant(0), Site::centuryCountClear);
  const LaterStatement s(services);
  const Kept daysInPeriod = s.store(v.daysInPeriod, s.constant(32082) + s.read(v.dayNumber),
                                    Site::julianDaysInPeriodStore);
  dateFromPeriod(services, v, centuryCount, daysInPeriod);
}

void eraYearOf(ProgramServices& services, ProgramVariables& variables) {
  NumericVariables& v = variables.numbers;
  StringVariables& text = variables.strings;
  const FirstStatement s(services);
  s.store(
      v.yearOut,
      (s.read(v.astronomicalYearOut) - s.read(v.eraOffset) * s.read(v.eraSign)) / s.read(v.eraSign),
      Site::yearOutStore);
  services.loadVariable(text.eraIn);
  services.assignString(Site::eraOutAssign, text.eraOut);

  // A result of year 0 lies in year 1 of the other era.
  const auto yearOutIsZero = [&](Site check) {
    const RealOrder order = services.compareReals(s.constant(0).value(), v.yearOut);
    services.checkArithmetic(check);
    return order == RealOrder::equal;
  };
  const auto eraInIs = [&](std::uint16_t era, Site load, Site compare) {
    services.loadVariable(text.eraIn);
    services.loadConstant(load, era);
    return services.compareStrings(compare) == StringOrder::equal;
  };
  if (yearOutIsZero(Site::yearOutZeroCheck)) {
    if (eraInIs(Text::upperAD, Site::eraInAdLoad, Site::eraInAdCompare)) {
      services.loadConstant(Site::eraOutBcLoad, Text::upperBC);
      services.assignString(Site::eraOutBcAssign, text.eraOut);
    }
    if (eraInIs(Text::upperBC, Site::eraInBcLoad, Site::eraInBcCompare)) {
      services.loadConstant(Site::eraOutAdLoad, Text::upperAD);
      services.assignString(Site::eraOutAdAssign, text.eraOut);
    }
  }
  if (yearOutIsZero(Site::yearOutOneCheck))
    s.store(v.yearOut, s.constant(1), Site::yearOutOneStore);
}

}  // namespace daycount
