// The software arithmetic model on hand-checked cases, so that it is tested
// on hosts without an 80-bit unit too: roundings at the 64-bit and the
// binary32 boundary, ties, the four modes, the invalid, zero-divide,
// overflow, underflow and denormal cases, and the packed decimal store.
#include "runtime/softwareExtended.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "runtime/hardwareExtended.h"

namespace daycount {
namespace {

namespace Flag = ArithmeticFlag;
namespace Field = ControlWordField;

// m * 2^power exactly (m != 0).
ExtendedReal value(std::uint64_t m, int power = 0, bool negative = false) {
  // The leading one of m is moved to bit 63, the integer bit that the 80-bit format stores
  // explicitly, and the exponent makes up for the shift. For value(3, -2), shift is 62 and the
  // field is the bias + 63 - 62 - 2, so 0.75 comes out as exponent bias - 1 with significand
  // C000000000000000h. With m = 0 the shift would be 64, which is undefined for a 64-bit operand,
  // so zeros are built with bits().
  const int shift = std::countl_zero(m);
  // Nothing checks the range: the field has to stay between 1 and 7FFEh, or it spills into the
  // sign bit or names a denormal, infinity or NaN.
  const int field = extendedExponentBias + 63 - shift + power;
  return {m << shift, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field)};
}
// Takes the two parts raw, so that encodings value() cannot form, such as denormals, NaNs and
// unnormals, can be written down. The sign and exponent come first here, but the significand comes
// first in the aggregate.
ExtendedReal bits(std::uint16_t signExponent, std::uint64_t significand) {
  return {significand, signExponent};
}

const ExtendedReal one = value(1);
const ExtendedReal zero = bits(0x0000, 0);
const ExtendedReal negativeZero = bits(0x8000, 0);
const ExtendedReal infinity = bits(0x7FFF, 0x8000000000000000);
// The negative quiet NaN with an otherwise empty payload, which a masked invalid operation
// delivers when no operand is a NaN.
const ExtendedReal indefinite = bits(0xFFFF, 0xC000000000000000);
const ExtendedReal largest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
const ExtendedReal smallestNormal = bits(0x0001, 0x8000000000000000);
// Only the last significand bit is set, and exponent field 0 scales like field 1, so this is
// 2^-16445.
const ExtendedReal smallestDenormal = bits(0x0000, 0x0000000000000001);

// The cases run on the software model everywhere, and on the hardware unit
// too where there is one, which checks the hand-made expectations themselves.
class SoftwareExtendedTest : public ::testing::TestWithParam<bool> {
 protected:
  // The hardware check has to come before the model is made. A skip here leaves SetUp at once and
  // the test body does not run, so model_ staying null in that case does no harm.
  void SetUp() override {
    if (GetParam()) {
      if (!hostHasHardwareExtended())
        GTEST_SKIP() << "no 80-bit hardware unit in this build or on this host";
      model_ = makeHardwareExtended();
    } else {
      model_ = makeSoftwareExtended();
    }
    begin(Field::roundNearest);
  }
  // 037Fh masks the six exceptions and selects 64-bit precision with the rounding bits (10 and 11)
  // clear, which is why a mode can simply be ORed in. Flags accumulate from one operation to the
  // next, so a case that checks them calls this first.
  void begin(std::uint16_t rounding) {
    model_->setControlWord(0x037F | rounding);
    model_->clearExceptions();
  }
  std::unique_ptr<ExtendedModel> model_;
};

// The parameter picks the model, false for software and true for hardware, and the lambda turns it
// into a readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Models, SoftwareExtendedTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "hardware" : "software";
                         });

TEST_P(SoftwareExtendedTest, ArithmeticRoundsOnceAndRaisesTheHardwareFlags) {
  enum Operation { add, subtract, multiply, divide };
  struct Case {
    const char* label;
    Operation operation;
    std::uint16_t rounding;
    ExtendedReal a, b, expected;
    // Compared for equality, so a flag raised in excess fails a case just as a missing one does.
    std::uint16_t flags;
  };
  // In 1/3 the bits after the 64th go on as 1010..., more than half a unit, so nearest ends in ABh
  // and truncation in AAh; for -1/3 it is rounding down that enlarges the magnitude. An exact
  // denormal result raises no underflow, since the masked flag needs a result both tiny and
  // inexact. In the smallest normal case the product is 2^63 - 2^-63 units of the last denormal
  // place, which rounds up to 2^63 units. A signalling NaN is quieted by setting bit 62, so ...05h
  // keeps its payload.
  const Case cases[] = {
      {"1/3 nearest", divide, Field::roundNearest, one, value(3), bits(0x3FFD, 0xAAAAAAAAAAAAAAAB),
       Flag::precision},
      {"1/3 toward zero", divide, Field::roundTowardZero, one, value(3),
       bits(0x3FFD, 0xAAAAAAAAAAAAAAAA), Flag::precision},
      {"-1/3 down", divide, Field::roundDown, value(1, 0, true), value(3),
       bits(0xBFFD, 0xAAAAAAAAAAAAAAAB), Flag::precision},
      {"-1/3 up", divide, Field::roundUp, value(1, 0, true), value(3),
       bits(0xBFFD, 0xAAAAAAAAAAAAAAAA), Flag::precision},
      {"tie to the even 2^63", add, Field::roundNearest, value(1, 63), value(1, -1), value(1, 63),
       Flag::precision},
      {"tie to the even 2^63+2", add, Field::roundNearest, value(0x8000000000000001), value(1, -1),
       value(0x8000000000000002), Flag::precision},
      {"exact sum", add, Field::roundNearest, value(3, -2), value(5, -3), value(11, -3), 0},
      {"x - x is +0", subtract, Field::roundNearest, value(7), value(7), zero, 0},
      {"x - x rounding down is -0", subtract, Field::roundDown, value(7), value(7), negativeZero,
       0},
      {"inf - inf", subtract, Field::roundNearest, infinity, infinity, indefinite, Flag::invalid},
      {"0 * inf", multiply, Field::roundNearest, zero, infinity, indefinite, Flag::invalid},
      {"0 / 0", divide, Field::roundNearest, zero, negativeZero, indefinite, Flag::invalid},
      {"1 / -0", divide, Field::roundNearest, one, negativeZero, bits(0xFFFF, 0x8000000000000000),
       Flag::zeroDivide},
      {"overflow to infinity", multiply, Field::roundNearest, largest, value(2), infinity,
       Flag::overflow | Flag::precision},
      {"overflow toward zero", multiply, Field::roundTowardZero, largest, value(2), largest,
       Flag::overflow | Flag::precision},
      {"exact denormal result", multiply, Field::roundNearest, smallestNormal, value(3, -2),
       bits(0x0000, 0x6000000000000000), 0},
      {"denormal operand", multiply, Field::roundNearest, bits(0x0000, 0x4000000000000000), one,
       bits(0x0000, 0x4000000000000000), Flag::denormal},
      {"half the smallest denormal, nearest", divide, Field::roundNearest, smallestDenormal,
       value(2), zero, Flag::denormal | Flag::underflow | Flag::precision},
      {"half the smallest denormal, up", divide, Field::roundUp, smallestDenormal, value(2),
       smallestDenormal, Flag::denormal | Flag::underflow | Flag::precision},
      // Tiny before rounding but not after: no underflow.
      {"rounds up to the smallest normal", multiply, Field::roundUp,
       bits(0x0000, 0x7FFFFFFFFFFFFFFF), value(0x8000000000000001, -63), smallestNormal,
       Flag::denormal | Flag::precision},
      {"quiet NaN with the larger significand", add, Field::roundNearest,
       bits(0x7FFF, 0xC000000000000001), bits(0xFFFF, 0xC000000000000002),
       bits(0xFFFF, 0xC000000000000002), 0},
      {"signalling NaN quieted", multiply, Field::roundNearest, bits(0x7FFF, 0x8000000000000005),
       one, bits(0x7FFF, 0xC000000000000005), Flag::invalid},
      {"unnormal operand", add, Field::roundNearest, bits(0x3FFF, 0x4000000000000000), one,
       indefinite, Flag::invalid},
  };
  for (const Case& c : cases) {
    // Sets the mode of this case and drops the flags of the one before it.
    begin(c.rounding);
    ExtendedReal result;
    switch (c.operation) {
      case add: result = model_->add(c.a, c.b); break;
      case subtract: result = model_->subtract(c.a, c.b); break;
      case multiply: result = model_->multiply(c.a, c.b); break;
      case divide: result = model_->divide(c.a, c.b); break;
    }
    EXPECT_EQ(result, c.expected) << c.label << ": " << std::hex << result.signExponent << ":"
                                  << result.significand;
    EXPECT_EQ(model_->exceptionFlags(), c.flags) << c.label;
  }
}

// Exact results that lie between two neighbours of the destination, nearer
// one of them by a part that only bits far below the cut show: past the end
// of the 128-bit sum, the low word of the product, the remainder of the
// quotient, the 40 bits a binary32 store drops. A rounding that loses them
// takes a result just off a tie for the tie itself (and goes to the even
// neighbour, here always the wrong one), and one just off a representable
// value for that value (exact, in every mode). Each result rounds, in every
// mode, to `low` or `high` (magnitudes, low < result < high); the same
// operation on negated operands gives the negated result, down and up then
// trading places.
TEST_P(SoftwareExtendedTest, RoundingSeesTheBitsBeyondTheCut) {
  enum Operation { add, subtract, multiply, divide, store };
  struct Case {
    const char* label;
    Operation operation;
    ExtendedReal a, b;       // a store takes a alone
    // Both are given for the positive operands; the loop below derives the negated expectation
    // from them.
    ExtendedReal low, high;  // for a store: binary32 bits in the significand
    // Decides round to nearest only; the directed modes follow from the sign.
    bool nearerHigh;
  };
  const ExtendedReal onePlusUlp = bits(0x3FFF, 0x8000000000000001);     // 1 + 2^-63
  const ExtendedReal twoMinusUlp = bits(0x3FFF, 0xFFFFFFFFFFFFFFFF);    // 2 - 2^-63
  // Aligned to 1, this operand moves down 64 places and its last bit just fits into bit 0 of a
  // 128-bit sum. Aligned to 2, it moves 65 places and that bit falls off the end, so it has to be
  // remembered in some other way.
  const ExtendedReal halfUlpAndMore = value(0x8000000000000001, -127);  // 2^-64 + 2^-127
  const auto single = [](std::uint32_t b) { return bits(0, b); };
  // A binary32 store cuts below bit 40, so half a unit is bit 39. In 8000008000000001h the dropped
  // 40 bits are 8000000001h, one above half, and nearest must give 3F800001h; if the final 1 were
  // lost, the tie would go to the even 3F800000h.
  const Case cases[] = {
      // The smaller operand is shifted right by 64, 65, 127 and 201 places.
      {"1 + 2^-64 + 2^-127: above the tie", add, one, halfUlpAndMore, one, onePlusUlp, true},
      {"2 - 2^-64 - 2^-127: below the tie", subtract, value(2), halfUlpAndMore, twoMinusUlp,
       value(2), false},
      {"1 + 2^-127: just above 1", add, one, value(1, -127), one, onePlusUlp, false},
      {"2 - 2^-200: just below 2", subtract, value(2), value(1, -200), twoMinusUlp, value(2), true},
      // (1 + 2^-63)(1.5 + 2^-63) = 1.5 + 2.5 x 2^-63 + 2^-126.
      {"product above the tie", multiply, onePlusUlp, bits(0x3FFF, 0xC000000000000001),
       bits(0x3FFF, 0xC000000000000002), bits(0x3FFF, 0xC000000000000003), true},
      // Significands (2^64 - 3)(2^64 - c), c = 2AAAAAAAAAAAAAAAh: 3c = 2^63 - 2,
      // so the product is (2^64 - c - 3) x 2^64 + 3c: an odd high word, and a
      // low word two units below half of it.
      {"product below the tie", multiply, bits(0x3FFE, 0xFFFFFFFFFFFFFFFD),
       bits(0x3FFF, 0xD555555555555556), bits(0x3FFF, 0xD555555555555553),
       bits(0x3FFF, 0xD555555555555554), false},
      // 1 / (1 - 2^-64) = 1 + 2^-64 + 2^-128 + ...
      {"quotient above the tie", divide, one, bits(0x3FFE, 0xFFFFFFFFFFFFFFFF), one, onePlusUlp,
       true},
      // (1.5 + 3 x 2^-63) / (1 + 2^-63) = 1.5 + 1.5 x 2^-63 - 1.5 x 2^-126 + ...
      {"quotient below the tie", divide, bits(0x3FFF, 0xC000000000000003), onePlusUlp,
       bits(0x3FFF, 0xC000000000000001), bits(0x3FFF, 0xC000000000000002), false},
      {"1 + 2^-24 + 2^-63 stored: above the tie", store, bits(0x3FFF, 0x8000008000000001), zero,
       single(0x3F800000), single(0x3F800001), true},
      {"1 + 3 x 2^-24 - 2^-63 stored: below the tie", store, bits(0x3FFF, 0x8000017FFFFFFFFF), zero,
       single(0x3F800001), single(0x3F800002), false},
      {"1 + 2^-63 stored: just above 1", store, onePlusUlp, zero, single(0x3F800000),
       single(0x3F800001), false},
      {"2 - 2^-63 stored: just below 2", store, twoMinusUlp, zero, single(0x3FFFFFFF),
       single(0x40000000), true},
  };
  // Works on its own copy, so the table entry stays as it was for the remaining modes.
  const auto negated = [](ExtendedReal x) {
    x.signExponent ^= 0x8000;
    return x;
  };
  for (const Case& c : cases) {
    for (const bool negative : {false, true}) {
      for (const std::uint16_t rounding :
           {Field::roundNearest, Field::roundDown, Field::roundUp, Field::roundTowardZero}) {
        // Rounding to nearest is symmetric about zero, so this choice holds for both signs.
        bool toHigh = c.nearerHigh;
        // Down means toward minus infinity, which is the larger magnitude for a negative result. 1
        // + 2^-127 gives 1, while its negation gives -(1 + 2^-63).
        if (rounding == Field::roundDown) toHigh = negative;
        if (rounding == Field::roundUp) toHigh = !negative;
        if (rounding == Field::roundTowardZero) toHigh = false;
        const ExtendedReal magnitude = toHigh ? c.high : c.low;
        // A sum's operands are both negated; a product's, a quotient's or a
        // store's first operand only.
        const ExtendedReal a = negative ? negated(c.a) : c.a;
        // Since -a - (-b) = -(a - b), sums and differences need both signs flipped. In a product
        // or quotient two flips would cancel and leave the result positive.
        const ExtendedReal b =
            negative && (c.operation == add || c.operation == subtract) ? negated(c.b) : c.b;
        begin(rounding);
        ExtendedReal result;
        switch (c.operation) {
          case add: result = model_->add(a, b); break;
          case subtract: result = model_->subtract(a, b); break;
          case multiply: result = model_->multiply(a, b); break;
          case divide: result = model_->divide(a, b); break;
          case store: {
            const auto stored = std::bit_cast<std::uint32_t>(model_->storeSingle(a));
            // Recasts the binary32 result in the form of the table: the sign goes from bit 31 to
            // bit 15 of signExponent and the other 31 bits go into the significand. BF800001h
            // becomes 8000h with 3F800001h, so negated() and the comparison below serve stores as
            // well.
            result = bits(static_cast<std::uint16_t>(stored >> 16 & 0x8000), stored & 0x7FFFFFFF);
            break;
          }
        }
        const ExtendedReal expected = negative ? negated(magnitude) : magnitude;
        static const char* const modeNames[] = {"nearest", "down", "up", "toward zero"};
        // The rounding field starts at bit 10 of the control word, so shifting by 10 gives an
        // index from 0 to 3, and modeNames has to keep that order.
        const std::string label =
            std::string(c.label) + (negative ? ", negated, " : ", ") + modeNames[rounding >> 10];
        EXPECT_EQ(result, expected)
            << label << ": " << std::hex << result.signExponent << ":" << result.significand;
        // Each result lies strictly between two neighbours in the normal range, so inexactness is
        // the one thing to report.
        EXPECT_EQ(model_->exceptionFlags(), Flag::precision) << label;
      }
    }
  }
}

TEST_P(SoftwareExtendedTest, StoreSingleRoundsTheSignificandOnce) {
  struct Case {
    const char* label;
    std::uint16_t rounding;
    ExtendedReal a;
    std::uint32_t expected;
    std::uint16_t flags;
  };
  // Between 2^21 and 2^22 binary32 values are 0.25 apart, so 2451545.125 lies halfway between
  // quarter counts 9806180 and 9806181 and goes to the even one, 2451545.0; 2451545.375 goes up to
  // 9806182 quarters. Below the normal range the unit is 2^-149: 3 * 2^-150 is 1.5 units and ties
  // to 2. The division in the first row runs while the table is built, under the rounding to
  // nearest that SetUp chose, and the loop clears its precision flag.
  const Case cases[] = {
      {"2451545.1", Field::roundNearest, model_->divide(value(24515451), value(10)),
       std::bit_cast<std::uint32_t>(2451545.0f), Flag::precision},
      {"2451545.125, a tie to even", Field::roundNearest, value(19612361, -3),
       std::bit_cast<std::uint32_t>(2451545.0f), Flag::precision},
      {"2451545.375, a tie to even", Field::roundNearest, value(19612363, -3),
       std::bit_cast<std::uint32_t>(2451545.5f), Flag::precision},
      {"2451545.125 up", Field::roundUp, value(19612361, -3),
       std::bit_cast<std::uint32_t>(2451545.25f), Flag::precision},
      {"2^128 overflows", Field::roundNearest, value(1, 128), 0x7F800000,
       Flag::overflow | Flag::precision},
      {"2^128 toward zero", Field::roundTowardZero, value(1, 128), 0x7F7FFFFF,
       Flag::overflow | Flag::precision},
      {"-2^128 up", Field::roundUp, value(1, 128, true), 0xFF7FFFFF,
       Flag::overflow | Flag::precision},
      {"2^-149 exact", Field::roundNearest, value(1, -149), 0x00000001, 0},
      {"2^-150 a tie to zero", Field::roundNearest, value(1, -150), 0x00000000,
       Flag::underflow | Flag::precision},
      {"3 * 2^-150 a tie to even", Field::roundNearest, value(3, -150), 0x00000002,
       Flag::underflow | Flag::precision},
      {"extended denormal", Field::roundUp, smallestDenormal, 0x00000001,
       Flag::underflow | Flag::precision},
      {"signalling NaN", Field::roundNearest, bits(0xFFFF, 0x8000010000000000), 0xFFC00001,
       Flag::invalid},
      {"-0", Field::roundNearest, negativeZero, 0x80000000, 0},
  };
  for (const Case& c : cases) {
    begin(c.rounding);
    // The bit patterns are compared because as floats -0 would equal +0 and a NaN would not equal
    // itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(model_->storeSingle(c.a)), c.expected) << c.label;
    EXPECT_EQ(model_->exceptionFlags(), c.flags) << c.label;
  }
}

TEST_P(SoftwareExtendedTest, PackedDecimalAndRoundToInteger) {
  begin(Field::roundNearest);
  // Two digits go into each of the first nine bytes, lowest pair first, and the tenth byte holds
  // the sign, 80h for negative.
  EXPECT_EQ(model_->storePackedDecimal(model_->loadInteger(123456789012345678)),
            (PackedDecimal{0x78, 0x56, 0x34, 0x12, 0x90, 0x78, 0x56, 0x34, 0x12, 0x00}));
  EXPECT_EQ(model_->storePackedDecimal(model_->loadInteger(-5)),
            (PackedDecimal{5, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}));
  // Covers both stores above: integers of at most 18 digits are stored exactly.
  EXPECT_EQ(model_->exceptionFlags(), 0);
  // A fraction is rounded in the current mode before the digits are taken; 2.5 is a tie and goes
  // to the even 2.
  EXPECT_EQ(model_->storePackedDecimal(value(5, -1)), (PackedDecimal{2}));
  EXPECT_EQ(model_->exceptionFlags(), Flag::precision);

  // The pattern stored in place of a value that does not fit; its top bytes are no valid sign and
  // digits.
  const PackedDecimal packedIndefinite{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF};
  // 999999999999999999.5 rounds to 10^18, which has 19 digits.
  for (const ExtendedReal tooLarge :
       {value(1999999999999999999, -1), value(1000000000000000000), infinity}) {
    begin(Field::roundNearest);
    EXPECT_EQ(model_->storePackedDecimal(tooLarge), packedIndefinite);
    // Invalid stands alone: the .5 that was rounded away in the first value does not raise
    // precision as well.
    EXPECT_EQ(model_->exceptionFlags(), Flag::invalid);
  }

  struct Case {
    const char* label;
    std::uint16_t rounding;
    ExtendedReal a, expected;
  };
  // 2.999 is computed while the table is built, with the rounding to nearest left by the loop
  // above still in force. It is inexact itself, but begin() clears that flag before the case runs.
  const Case cases[] = {
      {"2.5 to even", Field::roundNearest, value(5, -1), value(2)},
      {"3.5 to even", Field::roundNearest, value(7, -1), value(4)},
      {"-0.5 down", Field::roundDown, value(1, -1, true), value(1, 0, true)},
      {"2.999 down", Field::roundDown, model_->divide(value(2999), value(1000)), value(2)},
      {"-0.25 nearest keeps the sign", Field::roundNearest, value(1, -2, true), negativeZero},
      {"0.25 up", Field::roundUp, value(1, -2), one},
  };
  for (const Case& c : cases) {
    begin(c.rounding);
    EXPECT_EQ(model_->roundToInteger(c.a), c.expected) << c.label;
    // None of the operands is an integer, so each case must report a lost fraction, even where the
    // result is a signed zero.
    EXPECT_EQ(model_->exceptionFlags(), Flag::precision) << c.label;
  }
  // An operand that is already an integer comes back unchanged and raises nothing, in a directed
  // mode too.
  begin(Field::roundDown);
  EXPECT_EQ(model_->roundToInteger(value(146097)), value(146097));
  EXPECT_EQ(model_->exceptionFlags(), 0);
}

// The quotient taken straight from two integers is the quotient of their
// exact loads, value and flags, in every rounding: inexact, exact, the
// 64-bit ends (the most negative integer has no positive partner), zero
// dividends and divisors.
TEST_P(SoftwareExtendedTest, IntegerQuotientsAreTheQuotientsOfTheLoadedIntegers) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  // Its magnitude, 2^63, still fits a 64-bit significand, but negating it as a std::int64_t would
  // overflow. For the same reason least / -1 has a real quotient, 2^63, that no std::int64_t can
  // hold.
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t a, b;
  };
  const Case cases[] = {
      {14, 12},         {-3, 12},
      {1, 3},           {-2, 3},
      {146096, 4},      {153 * 11 + 2, 5},
      {6, 3},           {-6, 3},
      {0, 7},           {0, -7},
      {7, 0},           {-7, 0},
      {0, 0},           {most, 3},
      {most, -1},       {least, -1},
      {least, 3},       {least, least},
      {most - 1, most}, {1, least},
      {most, 10},       {(std::int64_t{1} << 62) - 1, 1461},
  };
  for (const std::uint16_t rounding :
       {Field::roundNearest, Field::roundDown, Field::roundUp, Field::roundTowardZero}) {
    for (const Case& c : cases) {
      const std::string label = std::to_string(c.a) + " / " + std::to_string(c.b) + " rounding " +
                                std::to_string(rounding >> 10);
      begin(rounding);
      // The model serves as its own reference here, so this test shows agreement between the two
      // routes; that divide() itself is right rests on the hand-checked cases above.
      const ExtendedReal expected =
          model_->divide(model_->loadInteger(c.a), model_->loadInteger(c.b));
      // Has to be read before the next begin(), which clears the flags so that those seen
      // afterwards come from divideIntegers alone.
      const std::uint16_t expectedFlags = model_->exceptionFlags();
      begin(rounding);
      EXPECT_EQ(model_->divideIntegers(c.a, c.b), expected) << label;
      EXPECT_EQ(model_->exceptionFlags(), expectedFlags) << label;
    }
  }
}

TEST_P(SoftwareExtendedTest, CompareAndLoads) {
  struct Case {
    ExtendedReal a, b;
    RealOrder expected;
    std::uint16_t flags;
  };
  // Order follows the signed value, so -1 is greater than -2, and the two zeros are equal despite
  // their signs. Even a quiet NaN raises invalid in this comparison, and a denormal operand raises
  // its flag although the order is still found.
  const Case cases[] = {
      {zero, negativeZero, RealOrder::equal, 0},
      {one, value(2), RealOrder::less, 0},
      {value(1, 0, true), value(2, 0, true), RealOrder::greater, 0},
      {infinity, largest, RealOrder::greater, 0},
      {bits(0x7FFF, 0xC000000000000000), one, RealOrder::unordered, Flag::invalid},
      {smallestDenormal, zero, RealOrder::greater, Flag::denormal},
      // A pseudo-denormal is read as the exponent-1 number of its bits.
      {bits(0x0000, 0x8000000000000000), smallestNormal, RealOrder::equal, Flag::denormal},
  };
  for (const Case& c : cases) {
    begin(Field::roundNearest);
    EXPECT_EQ(model_->compare(c.a, c.b), c.expected);
    EXPECT_EQ(model_->exceptionFlags(), c.flags);
  }

  begin(Field::roundNearest);
  // The 23 fraction bits move up 40 places, so payload bit 0 lands on bit 40; the explicit integer
  // bit and the quiet bit supply the leading C.
  EXPECT_EQ(model_->loadSingle(std::bit_cast<SingleReal>(0x7F800001u)),
            bits(0x7FFF, 0xC000010000000000));
  EXPECT_EQ(model_->exceptionFlags(), Flag::invalid);
  begin(Field::roundNearest);
  // The wider exponent range makes 2^-149 a normal number here, so the value is kept exactly, but
  // the load still reports that its source was denormal.
  EXPECT_EQ(model_->loadSingle(std::bit_cast<SingleReal>(0x00000001u)), value(1, -149));
  EXPECT_EQ(model_->exceptionFlags(), Flag::denormal);
  begin(Field::roundNearest);
  EXPECT_EQ(model_->loadSingle(-0.0f), negativeZero);
  // -2^63 needs just one significant bit, so it loads exactly.
  EXPECT_EQ(model_->loadInteger(std::numeric_limits<std::int64_t>::min()), value(1, 63, true));
  EXPECT_EQ(model_->loadInteger(0), zero);
  // No begin() comes between the last three loads, so this one check covers them together.
  EXPECT_EQ(model_->exceptionFlags(), 0);
}

}  // namespace
}  // namespace daycount
