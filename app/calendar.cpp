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
#include "platform/fastPaths.h"

namespace daycount {

namespace {

// A variable that a statement of the step stored, and what the store knew
// of its value: the integer it stored as it is (else 0), or that it stored a
// zero. Between that store and a later statement of the step come only the
// unit's own operations and the arithmetic check, so the variable still
// holds it.
struct Stored {
  const SingleReal& variable;
  std::int64_t integer;
  bool zero = false;
};

// An input that more than one statement of the step reads, and the integer
// that its first read carried (else 0).
struct SharedInput {
  const SingleReal& variable;
  std::int64_t integer = 0;
};

// A binary32 zero, as the working format holds it.
ExtendedReal zeroOf(SingleReal zero) {
  return {0,
          static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(zero) >> 16 & extendedSignBit)};
}

// The expression helpers of one statement: a variable read or a constant
// loaded into the working format, and the rounding store that ends it.
// `leaves`: what comes before the statement's reads and constants. Before
// those of a statement that follows another in the same step, only the
// unit's own operations and the arithmetic check (which reads no flag) come:
// they need not test the unit's flag note. A statement works through its own
// copy of the services, which no call sees. The helpers are forced inline, so
// that the integer one operation gives reaches the next as it is
// (bench/README.md).
template <Operands leaves>
class Statement {
 public:
  explicit Statement(ProgramServices& services) : services_(services) {}
  [[gnu::always_inline]] Real read(SingleReal variable) const {
    return Real(services_, services_.arithmetic().loadCarrying(variable, leaves));
  }
  // A variable stored earlier in the step, read again: the fast path takes
  // the value its store knew, which is what the read gives.
  [[gnu::always_inline]] Real reread(const Stored& stored) const
      requires(leaves == Operands::justGiven) {
    if constexpr (fastPaths) {
      if (stored.integer != 0) return Real(services_, WorkingValue::ofSmallInteger(stored.integer));
      if (stored.zero) return Real(services_, WorkingValue::ofZero(zeroOf(stored.variable)));
    }
    return read(stored.variable);
  }
  // An input that several statements read: the fast path reads it once and
  // takes the integer that read carried for the later ones.
  [[gnu::always_inline]] Real readShared(SharedInput& input) const
      requires(leaves == Operands::justGiven) {
    if constexpr (fastPaths) {
      if (input.integer != 0) return Real(services_, WorkingValue::ofSmallInteger(input.integer));
      const WorkingValue value = services_.arithmetic().loadCarrying(input.variable, leaves);
      if (value.known) input.integer = value.integer;
      return Real(services_, value);
    }
    return read(input.variable);
  }
  [[gnu::always_inline]] Real constant(std::int64_t value) const {
    return Real(services_, services_.arithmetic().constant(value, leaves));
  }
  [[gnu::always_inline]] Stored store(SingleReal& variable, Real value, Site site) const {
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
void dateFromPeriod(ProgramServices& services, NumericVariables& v, const Stored& centuryCount,
                    const Stored& daysInPeriod) {
  const LaterStatement s(services);
  const Stored yearCount =
      s.store(v.yearCount,
              floor((s.reread(daysInPeriod) * s.constant(4) + s.constant(3)) / s.constant(1461)),
              Site::yearCountStore);
  const Stored dayOfShiftedYear = s.store(
      v.dayOfShiftedYear,
      s.reread(daysInPeriod) - floor((s.reread(yearCount) * s.constant(1461)) / s.constant(4)),
      Site::dayOfShiftedYearStore);
  const Stored shiftedMonthOut =
      s.store(v.shiftedMonthOut,
              floor((s.reread(dayOfShiftedYear) * s.constant(5) + s.constant(2)) / s.constant(153)),
              Site::shiftedMonthOutStore);
  s.store(v.dayOut,
          s.reread(dayOfShiftedYear) -
              floor((s.reread(shiftedMonthOut) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.constant(1),
          Site::dayOutStore);
  s.store(v.monthOut,
          (s.constant(3) + s.reread(shiftedMonthOut)) -
              floor(s.reread(shiftedMonthOut) / s.constant(10)) * s.constant(12),
          Site::monthOutStore);
  s.store(v.astronomicalYearOut,
          s.constant(100) * s.reread(centuryCount) + s.reread(yearCount) - s.constant(4800) +
              floor(s.reread(shiftedMonthOut) / s.constant(10)),
          Site::astronomicalYearOutStore);
}

}  // namespace

void dayNumbersOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Stored astronomicalYear = first.store(
      v.astronomicalYear, (first.read(v.eraOffset) + first.read(v.yearIn)) * first.read(v.eraSign),
      Site::astronomicalYearStore);
  const LaterStatement s(services);
  SharedInput monthIn{v.monthIn};
  SharedInput dayIn{v.dayIn};
  const Stored monthShift =
      s.store(v.monthShift, floor((s.constant(14) - s.readShared(monthIn)) / s.constant(12)),
              Site::monthShiftStore);
  const Stored shiftedYear =
      s.store(v.shiftedYear, s.constant(4800) + s.reread(astronomicalYear) - s.reread(monthShift),
              Site::shiftedYearStore);
  const Stored shiftedMonth = s.store(
      v.shiftedMonth, s.reread(monthShift) * s.constant(12) + s.readShared(monthIn) - s.constant(3),
      Site::shiftedMonthStore);
  s.store(v.jdnGregorian,
          floor((s.reread(shiftedMonth) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.readShared(dayIn) + s.constant(365) * s.reread(shiftedYear) +
              floor(s.reread(shiftedYear) / s.constant(4)) -
              floor(s.reread(shiftedYear) / s.constant(100)) +
              floor(s.reread(shiftedYear) / s.constant(400)) - s.constant(32045),
          Site::jdnGregorianStore);
  s.store(v.jdnJulian,
          floor((s.reread(shiftedMonth) * s.constant(153) + s.constant(2)) / s.constant(5)) +
              s.readShared(dayIn) + s.constant(365) * s.reread(shiftedYear) +
              floor(s.reread(shiftedYear) / s.constant(4)) - s.constant(32083),
          Site::jdnJulianStore);
}

void gregorianDateOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Stored shiftedDayNumber =
      first.store(v.shiftedDayNumber, first.constant(32044) + first.read(v.dayNumber),
                  Site::shiftedDayNumberStore);
  const LaterStatement s(services);
  const Stored centuryCount = s.store(
      v.centuryCount,
      floor((s.reread(shiftedDayNumber) * s.constant(4) + s.constant(3)) / s.constant(146097)),
      Site::centuryCountStore);
  const Stored daysInPeriod =
      s.store(v.daysInPeriod,
              s.reread(shiftedDayNumber) -
                  floor((s.constant(146097) * s.reread(centuryCount)) / s.constant(4)),
              Site::gregorianDaysInPeriodStore);
  dateFromPeriod(services, v, centuryCount, daysInPeriod);
}

void julianDateOf(ProgramServices& services, NumericVariables& v) {
  const FirstStatement first(services);
  const Stored centuryCount =
      first.store(v.centuryCount, first.constant(0), Site::centuryCountClear);
  const LaterStatement s(services);
  const Stored daysInPeriod = s.store(v.daysInPeriod, s.constant(32082) + s.read(v.dayNumber),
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
