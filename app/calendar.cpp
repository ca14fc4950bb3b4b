#include "app/calendar.h"

#include "app/constantTexts.h"

namespace daycount {

namespace {

// The expression helpers of one statement: a variable or a constant loaded
// into the working format, and the rounding store that ends the statement.
class Statement {
 public:
  explicit Statement(ProgramServices& services) : services_(services) {}
  Real operator()(SingleReal variable) const {
    return Real(services_, services_.arithmetic().load(variable));
  }
  Real k(std::int64_t constant) const {
    return Real(services_, services_.arithmetic().constant(constant));
  }
  void store(SingleReal& variable, Real value, Site site) const {
    variable = services_.arithmetic().store(value.value());
    services_.checkArithmetic(site);
  }

 private:
  ProgramServices& services_;
};

// The common tail of both inverse conversions, from daysInPeriod and centuryCount.
void dateFromPeriod(const Statement& s, NumericVariables& v) {
  s.store(v.yearCount, floor((s(v.daysInPeriod) * s.k(4) + s.k(3)) / s.k(1461)),
          Site::yearCountStore);
  s.store(v.dayOfShiftedYear, s(v.daysInPeriod) - floor((s(v.yearCount) * s.k(1461)) / s.k(4)),
          Site::dayOfShiftedYearStore);
  s.store(v.shiftedMonthOut, floor((s(v.dayOfShiftedYear) * s.k(5) + s.k(2)) / s.k(153)),
          Site::shiftedMonthOutStore);
  s.store(v.dayOut,
          s(v.dayOfShiftedYear) - floor((s(v.shiftedMonthOut) * s.k(153) + s.k(2)) / s.k(5)) +
              s.k(1),
          Site::dayOutStore);
  s.store(v.monthOut,
          (s.k(3) + s(v.shiftedMonthOut)) - floor(s(v.shiftedMonthOut) / s.k(10)) * s.k(12),
          Site::monthOutStore);
  s.store(v.astronomicalYearOut,
          s.k(100) * s(v.centuryCount) + s(v.yearCount) - s.k(4800) +
              floor(s(v.shiftedMonthOut) / s.k(10)),
          Site::astronomicalYearOutStore);
}

}  // namespace

void dayNumbersOf(ProgramServices& services, NumericVariables& v) {
  const Statement s(services);
  s.store(v.astronomicalYear, (s(v.eraOffset) + s(v.yearIn)) * s(v.eraSign),
          Site::astronomicalYearStore);
  s.store(v.monthShift, floor((s.k(14) - s(v.monthIn)) / s.k(12)), Site::monthShiftStore);
  s.store(v.shiftedYear, s.k(4800) + s(v.astronomicalYear) - s(v.monthShift),
          Site::shiftedYearStore);
  s.store(v.shiftedMonth, s(v.monthShift) * s.k(12) + s(v.monthIn) - s.k(3),
          Site::shiftedMonthStore);
  s.store(v.jdnGregorian,
          floor((s(v.shiftedMonth) * s.k(153) + s.k(2)) / s.k(5)) + s(v.dayIn) +
              s.k(365) * s(v.shiftedYear) + floor(s(v.shiftedYear) / s.k(4)) -
              floor(s(v.shiftedYear) / s.k(100)) + floor(s(v.shiftedYear) / s.k(400)) -
              s.k(32045),
          Site::jdnGregorianStore);
  s.store(v.jdnJulian,
          floor((s(v.shiftedMonth) * s.k(153) + s.k(2)) / s.k(5)) + s(v.dayIn) +
              s.k(365) * s(v.shiftedYear) + floor(s(v.shiftedYear) / s.k(4)) - s.k(32083),
          Site::jdnJulianStore);
}

void gregorianDateOf(ProgramServices& services, NumericVariables& v) {
  const Statement s(services);
  s.store(v.shiftedDayNumber, s.k(32044) + s(v.dayNumber), Site::shiftedDayNumberStore);
  s.store(v.centuryCount, floor((s(v.shiftedDayNumber) * s.k(4) + s.k(3)) / s.k(146097)),
          Site::centuryCountStore);
  s.store(v.daysInPeriod,
          s(v.shiftedDayNumber) - floor((s.k(146097) * s(v.centuryCount)) / s.k(4)),
          Site::gregorianDaysInPeriodStore);
  dateFromPeriod(s, v);
}

void julianDateOf(ProgramServices& services, NumericVariables& v) {
  const Statement s(services);
  s.store(v.centuryCount, s.k(0), Site::centuryCountClear);
  s.store(v.daysInPeriod, s.k(32082) + s(v.dayNumber), Site::julianDaysInPeriodStore);
  dateFromPeriod(s, v);
}

void eraYearOf(ProgramServices& services, ProgramVariables& variables) {
  NumericVariables& v = variables.numbers;
  StringVariables& text = variables.strings;
  const Statement s(services);
  s.store(v.yearOut, (s(v.astronomicalYearOut) - s(v.eraOffset) * s(v.eraSign)) / s(v.eraSign),
          Site::yearOutStore);
  services.loadVariable(text.eraIn);
  services.assignString(Site::eraOutAssign, text.eraOut);

  // A result of year 0 lies in year 1 of the other era.
  const auto yearOutIsZero = [&](Site check) {
    const RealOrder order = services.compareReals(s.k(0).value(), v.yearOut);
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
  if (yearOutIsZero(Site::yearOutOneCheck)) s.store(v.yearOut, s.k(1), Site::yearOutOneStore);
}

}  // namespace daycount
