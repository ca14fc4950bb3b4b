/*
 * Runs the arithmetic unit through integer floor, binary32 stores, comparisons and faults, once
 * for each arithmetic model in the parameter list. A faulting operation does not throw: it leaves
 * a code in pendingArithmeticError and puts the unit back to its default control word. Only
 * checkArithmetic or raiseError turns that code into currentErrorCode and throws ProgramEnded. The
 * tests therefore look at the pending code before the check and at the current code after it.
 */
#include "runtime/arithmeticUnit.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

#include "tests/support/arithmeticHarness.h"

namespace daycount {
namespace {

using testing::OnEachModel;

// Both operands are integers, so the division is the only step that can round. A power of two
// below the line gives an exact value, which the ties need: 19612361 / 8 is exactly 2451545.125.
ExtendedReal quotient(ArithmeticUnit& u, std::int64_t numerator, std::int64_t denominator) {
  return u.divide(u.constant(numerator), u.constant(denominator));
}

class ArithmeticUnitTest : public OnEachModel {
 protected:
  // Masks the flags with ArithmeticFlag::all, so any other bit in the returned word cannot fail
  // the test.
  void expectDefaultWordAndNoFlags() {
    EXPECT_EQ(unit.model().controlWord(), work.controlWords.defaultWord);
    EXPECT_EQ(unit.model().exceptionFlags() & ArithmeticFlag::all, 0);
  }
};

TEST_P(ArithmeticUnitTest, IntFloorGoesToTheNextIntegerTowardMinusInfinity) {
  struct Case {
    std::int64_t numerator, denominator, floor;
  };
  // Negative fractions tell a floor from a truncation: -7/2 is -3.5 and must give -4, where
  // truncation gives -3, and -1/1000000 must give -1, not 0.
  const Case cases[] = {
      {2999, 1000, 2},       {-3, 1, -3},     {-1, 2, -1},       {999, 1000, 0},
      {146097, 1, 146097},   {5, 2, 2},       {-7, 2, -4},       {-1, 1000000, -1},
      {2451545, 1, 2451545}, {4901, 4, 1225}, {-4899, 4, -1225},
  };
  for (const Case& c : cases) {
    const ExtendedReal floor = unit.intFloor(quotient(unit, c.numerator, c.denominator));
    EXPECT_EQ(floor, unit.constant(c.floor)) << c.numerator << "/" << c.denominator;
    // Checked for each case, because a rounding mode left behind by one floor would also change
    // how the next quotient is rounded.
    EXPECT_EQ(unit.model().controlWord(), work.controlWords.defaultWord);
  }
  // Inexact operands such as 999/1000 must not count as faults.
  EXPECT_EQ(work.pendingArithmeticError, 0);
}

TEST_P(ArithmeticUnitTest, StoresRoundToBinary32NearestTiesToEvenAndMaskTheSmallFaults) {
  struct Case {
    const char* what;
    std::function<ExtendedReal(ArithmeticUnit&)> value;
    SingleReal stored;
  };
  // The smallest normal value, 2^-126: a quarter of it, 2^-128, is still a denormal, while its
  // square, 2^-252, lies far below the smallest denormal, 2^-149, and becomes zero.
  const SingleReal smallest = std::numeric_limits<SingleReal>::min();
  // Near 2451545 binary32 values are 0.25 apart. So .125 lies halfway between .0 and .25 and goes
  // to .0, and .375 lies halfway between .25 and .5 and goes to .5, the neighbour with the even
  // significand each time.
  const Case cases[] = {
      {"2451545.1", [](ArithmeticUnit& u) { return quotient(u, 24515451, 10); }, 2451545.0f},
      {"2451545.125, a tie", [](ArithmeticUnit& u) { return quotient(u, 19612361, 8); },
       2451545.0f},
      {"2451545.375, a tie", [](ArithmeticUnit& u) { return quotient(u, 19612363, 8); },
       2451545.5f},
      {"1/3, inexact", [](ArithmeticUnit& u) { return quotient(u, 1, 3); }, 1.0f / 3.0f},
      {"a denormal",
       [smallest](ArithmeticUnit& u) { return u.divide(u.load(smallest), u.constant(4)); },
       smallest / 4},
      {"an underflow to zero",
       [smallest](ArithmeticUnit& u) { return u.multiply(u.load(smallest), u.load(smallest)); },
       0.0f},
  };
  for (const Case& c : cases) {
    const SingleReal stored = unit.store(c.value(unit));
    // Compares bit patterns, since == would accept a zero of the wrong sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), std::bit_cast<std::uint32_t>(c.stored))
        << c.what;
    EXPECT_EQ(work.pendingArithmeticError, 0) << c.what;
    EXPECT_NO_THROW(unit.checkArithmetic()) << c.what;
  }
}

TEST_P(ArithmeticUnitTest, CompareRealsGivesTheOrderOfTheTopValue) {
  struct Case {
    ExtendedReal top;
    SingleReal variable;
    RealOrder order;
  };
  // 2^62 - 1 needs 62 significant bits and lies between two neighbouring binary32 values, 2^62 -
  // 2^38 (0x1.fffffep61f) and 2^62. Rounded to binary32 it would become 2^62 and wrongly compare
  // equal.
  constexpr std::int64_t big = std::int64_t{1} << 62;
  const Case cases[] = {
      {unit.constant(0), -0.0f, RealOrder::equal},
      {unit.negate(unit.constant(0)), 0.0f, RealOrder::equal},
      {unit.constant(2), 1.0f, RealOrder::greater},
      {unit.constant(1), 2.0f, RealOrder::less},
      {quotient(unit, 1, 3), 1.0f / 3.0f, RealOrder::less},  // the variable was rounded up
      {unit.constant(-31), -31.0f, RealOrder::equal},
      {unit.constant(-3), 2.0f, RealOrder::less},
      {unit.constant(2), -3.0f, RealOrder::greater},
      {unit.constant(0), 0.5f, RealOrder::less},
      {unit.constant(3), 2.5f, RealOrder::greater},  // an integer against a fraction
      {unit.constant(0), std::numeric_limits<SingleReal>::denorm_min(), RealOrder::less},
      {unit.constant(0), -std::numeric_limits<SingleReal>::denorm_min(), RealOrder::greater},
      // Either side of 2^62, below which both sides are taken as integers.
      {unit.constant(big - 1), 0x1.fffffep61f, RealOrder::greater},
      {unit.constant(big - 1), 0x1p62f, RealOrder::less},
      {unit.constant(big), 0x1.fffffep61f, RealOrder::greater},
      {unit.constant(big), 0x1p62f, RealOrder::equal},
      {unit.constant(-big), -0x1p62f, RealOrder::equal},
      {unit.constant(1 - big), -0x1p62f, RealOrder::greater},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unit.compareReals(c.top, c.variable), c.order) << c.variable;
    // Neither the signed zeros nor the denormal variables may leave a fault pending.
    EXPECT_NO_THROW(unit.checkArithmetic());
  }
}

// The code is expected twice: as the pending code right after the fault, and as the current code
// once the check has reported it.
struct FaultCase {
  const char* what;
  std::function<void(ArithmeticUnit&)> fault;
  RuntimeErrorCode code;
};

// Twice this value still fits the extended range, so the multiplication succeeds and the overflow
// arises at the store.
const SingleReal largest = std::numeric_limits<SingleReal>::max();
const SingleReal quietNaN = std::numeric_limits<SingleReal>::quiet_NaN();
// Made at run time: the compiler quiets a signalling NaN that it folds as a constant.
SingleReal signallingNaN() {
  // Exponent all ones, the quiet bit 0x00400000 clear and a lower fraction bit set; with an empty
  // fraction it would be an infinity.
  volatile std::uint32_t bits = 0x7FA00000;
  return std::bit_cast<SingleReal>(static_cast<std::uint32_t>(bits));
}
const SingleReal infinity = std::numeric_limits<SingleReal>::infinity();

const FaultCase faultCases[] = {
    {"store above the binary32 range",
     [](ArithmeticUnit& u) { u.store(u.multiply(u.load(largest), u.constant(2))); }, 6},
    {"store of 4E38", [](ArithmeticUnit& u) { u.store(u.multiply(u.load(4e30f), u.load(1e8f))); },
     6},
    {"division by zero", [](ArithmeticUnit& u) { u.divide(u.constant(1), u.constant(0)); }, 11},
    {"zero by zero", [](ArithmeticUnit& u) { u.divide(u.constant(0), u.constant(0)); }, 11},
    {"comparison with a NaN", [](ArithmeticUnit& u) { u.compareReals(u.constant(1), quietNaN); },
     5},
    {"infinity minus infinity",
     [](ArithmeticUnit& u) { u.subtract(u.load(infinity), u.load(infinity)); }, 5},
    {"load of a signalling NaN", [](ArithmeticUnit& u) { u.load(signallingNaN()); }, 5},
    {"overflow inside an expression",
     [](ArithmeticUnit& u) {
       ExtendedReal v = u.load(largest);
       // The value starts just below 2^128 and each pass doubles the exponent. Seven squarings
       // stay just below 2^16384, the end of the extended range, and the eighth overflows; the
       // last four run with the fault already recorded.
       for (int i = 0; i < 12; ++i) v = u.multiply(v, v);
     },
     6},
};

TEST_P(ArithmeticUnitTest, AFaultIsRecordedResetsTheUnitAndIsReportedAtTheNextCheck) {
  for (const FaultCase& c : faultCases) {
    // A new harness for each case, because a fault still pending from an earlier one would hide
    // the code of the next.
    testing::ArithmeticHarness fresh(GetParam().make());
    ArithmeticUnit& u = fresh.unit;
    c.fault(u);
    // Recorded, not yet reported: the program goes on to its check.
    EXPECT_EQ(fresh.work.pendingArithmeticError, c.code) << c.what;
    EXPECT_EQ(fresh.work.currentErrorCode, 0) << c.what;
    EXPECT_EQ(u.model().controlWord(), fresh.work.controlWords.defaultWord) << c.what;
    EXPECT_EQ(u.model().exceptionFlags(), 0) << c.what;
    // The unit works on after the reset, and faults again under the default word.
    EXPECT_EQ(u.store(u.constant(7)), 7.0f) << c.what;
    fresh.work.returnPoint = 837;
    EXPECT_THROW(u.checkArithmetic(), ProgramEnded) << c.what;
    EXPECT_EQ(fresh.work.currentErrorCode, c.code) << c.what;
    EXPECT_EQ(fresh.work.pendingArithmeticError, 0) << c.what;
    // The reported location is one less than the return point: 837 gives 836.
    EXPECT_EQ(fresh.work.locationOffset, 836) << c.what;
    EXPECT_EQ(fresh.work.locationArea, 0) << c.what;
  }
}

TEST_P(ArithmeticUnitTest, TheFirstFaultWinsAndEveryFaultResetsTheUnit) {
  unit.divide(unit.constant(1), unit.constant(0));
  // Zero by zero also has code 11, so it cannot show which fault was kept; the overflow on the
  // next line, code 6, can.
  unit.intFloor(unit.divide(unit.constant(0), unit.constant(0)));
  unit.store(unit.multiply(unit.load(largest), unit.constant(2)));
  EXPECT_EQ(work.pendingArithmeticError, 11);
  expectDefaultWordAndNoFlags();
  EXPECT_THROW(unit.checkArithmetic(), ProgramEnded);
  EXPECT_EQ(work.currentErrorCode, 11);
}

TEST_P(ArithmeticUnitTest, AFaultThatIsStillPendingTakesPrecedenceOverTheErrorRaised) {
  unit.store(unit.multiply(unit.load(largest), unit.constant(2)));
  // Error 7 is raised, but the pending overflow replaces it and 6 is reported.
  EXPECT_THROW(harness.errors.raiseError(7), ProgramEnded);
  EXPECT_EQ(work.currentErrorCode, 6);
  expectDefaultWordAndNoFlags();
}

INSTANTIATE_TEST_SUITE_P(Models, ArithmeticUnitTest,
                         ::testing::ValuesIn(testing::arithmeticModels()), testing::modelName);

}  // namespace
}  // namespace daycount
