/*
 * Checks the conversion of numbers to console text, and the power-of-ten scaling beneath it, once
 * for each arithmetic model. Fixed cases pin the text forms, the refusal of values that are not
 * finite and the arithmetic state left behind. The scaling tests compare results bit for bit with
 * exact big-number arithmetic. The last test sends a large mixed sample through formatNumber and
 * through a reference that rebuilds the digits and the layout on its own, so the two must agree on
 * every character. Tests that change the control word do so through the shared unit before they
 * convert.
 */
#include "console/numberFormatting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "tests/support/arithmeticHarness.h"
#include "tests/support/exactExtended.h"

namespace daycount {
namespace {

using namespace daycount::testing;

class NumberFormattingTest : public OnEachModel {
 protected:
  // Gives the bytes formatNumber reports as used, or nullopt when it gives no length, so a case
  // can expect a refusal as plainly as a text.
  std::optional<std::string> text(ExtendedReal value) {
    std::array<std::uint8_t, numberTextBytes> buffer{};
    const std::optional<std::uint8_t> length = formatNumber(unit, value, buffer);
    if (!length) return std::nullopt;
    return std::string(buffer.begin(), buffer.begin() + *length);
  }
  std::optional<std::string> text(SingleReal value) { return text(unit.load(value)); }
};

// The layout follows from at most seven significant digits. Up to seven integer digits print
// plainly, a fraction prints plainly if it needs at most seven places, and the rest take an
// exponent: .1234567 needs seven places, while 0.01234567 needs eight and becomes 1.234567E-2.
TEST_P(NumberFormattingTest, SingleRealsInTheirThreeForms) {
  struct Case {
    SingleReal value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {1.0f, " 1 "},
      {-1.0f, "-1 "},
      {12.0f, " 12 "},
      {1582.0f, " 1582 "},
      {2451545.0f, " 2451545 "},
      {9999999.0f, " 9999999 "},
      {10000000.0f, " 1E+7 "},
      {12345678.0f, " 1.234568E+7 "},
      {16777216.0f, " 1.677722E+7 "},
      {100000000.0f, " 1E+8 "},
      {1E+10f, " 1E+10 "},
      {3.4028235E+38f, " 3.402823E+38 "},
      {-3.4028235E+38f, "-3.402823E+38 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {1.5f, " 1.5 "},
      {0.1f, " .1 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {3.14159265f, " 3.141593 "},
      {0.0000001f, " .0000001 "},
      {0.000015f, " .000015 "},
      {0.00001234f, " 1.234E-5 "},
      {0.01234567f, " 1.234567E-2 "},
      {0.1234567f, " .1234567 "},
      {1E-8f, " 1E-8 "},
      {1.17549435E-38f, " 1.175494E-38 "},
      {1.4E-45f, " 1.401298E-45 "},  // the smallest denormal
      {2451544.5f, " 2451545 "},     // an eighth digit of 5 rounds up, to the odd neighbour
      {1234566.5f, " 1234567 "},
      {123456.75f, " 123456.8 "},
      {2299160.5f, " 2299161 "},
      {2299160.25f, " 2299160 "},
      {15.5f, " 15.5 "},
      {-15.5f, "-15.5 "},
      {0.01f, " .01 "},   // 9.9999998E-3: the carry leaves the first digit
      {1E-9f, " 1E-9 "},  // 9.9999999E-10
      {1.7014118E+38f, " 1.701412E+38 "},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.value), c.text) << c.value;
}

TEST_P(NumberFormattingTest, WorkingValuesBeyondTheSingleRange) {
  struct Case {
    // Written as significand, then sign and exponent, with the leading bit explicit and an
    // exponent bias of 16383. For 0x403A the power is 16442 - 16383 = 59, so the significand 16 x
    // 10^18 is scaled by 2^(59 - 63) = 1/16 and gives 10^18.
    ExtendedReal value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{0xFFFFFFFFFFFFFFFF, 0x7FFE}, " 1.189731E+4932 "},  // the largest ExtendedReal
      {{0x8000000000000000, 0xFFFE}, "-5.948657E+4931 "},  // 2^16383
      {{0x8000000000000000, 0x0001}, " 3.362103E-4932 "},  // the smallest normal
      {{0x4000000000000000, 0x0000}, " 0 "},               // a denormal shows as zero
      {{0x8000000000000000, 0x7FFF}, std::nullopt},        // infinity
      {{0x8000000000000000, 0xFFFF}, std::nullopt},        // minus infinity
      {{0xC000000000000000, 0x7FFF}, std::nullopt},        // a NaN
      {{0xDE0B6B3A76400000, 0x403A}, " 1E+18 "},           // 10^18, exactly the bound
      {{0x8AC7230489E80000, 0x403E}, " 1E+19 "},           // 10^19
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.value), c.text)
        << std::hex << c.value.signExponent << " " << c.value.significand;
  }
}

TEST_P(NumberFormattingTest, TheConversionLeavesNoFaultAndRestoresTheControlWord) {
  const ExtendedReal values[] = {
      unit.load(1.0f / 3.0f),       unit.load(3.4028235E+38f),    unit.load(1.4E-45f),
      {0xFFFFFFFFFFFFFFFF, 0x7FFE}, {0x8000000000000000, 0x0001}, {0xC000000000000000, 0x7FFF},
  };
  for (const std::uint16_t word : {work.controlWords.defaultWord, work.controlWords.floorWord}) {
    for (const ExtendedReal& value : values) {
      // Set again before each value, so that a word left changed by one conversion cannot hide in
      // the next.
      unit.model().setControlWord(word);
      // The text is dropped because just the state afterwards matters here, including after the
      // NaN, which has no text.
      text(value);
      EXPECT_EQ(unit.model().controlWord(), word);
      EXPECT_EQ(unit.model().exceptionFlags(), 0);
      EXPECT_EQ(work.pendingArithmeticError, 0);
    }
  }
}

TEST_P(NumberFormattingTest, LargePowersAreTheNearestExtendedRealsToTheExactPowers) {
  for (int j = 0; j < 10; ++j) {
    // Runs through 8, 16, 32 and on up to 4096.
    const int power = 8 << j;
    // 10^(8 x 2^j) is 1 times the table entry alone: one exact multiplication.
    const ExtendedReal table =
        scaleByPowerOfTen(unit, unit.constant(1), static_cast<std::int16_t>(power));
    EXPECT_EQ(table, toExtended(BigUnsigned::powerOfTen(power).rounded(), false)) << "10^" << power;
  }
}

TEST_P(NumberFormattingTest, ScalingRoundsOncePerTableProductAndOnceForTheValue) {
  // Many of these products leave the range. The quiet word lets them end as infinity or zero, to
  // be compared like any other result, where the default word would raise the overflow fault.
  unit.model().setControlWord(ControlWords::quietWord);
  const SingleReal values[] = {1.0f, 7.0f, 0.3f, 3.4028235E+38f, 1.4E-45f};
  for (const SingleReal value : values) {
    // Wide enough to cross both ends of the range: 1 x 10^4970 is above the largest value, about
    // 1.19E+4932, and 1 x 10^-4970 is below the smallest denormal.
    for (int p = -4970; p <= 4970; ++p) {
      bool overflow = false;
      const ExactValue expected = scaleExact(fromSingle(value), p, overflow);
      const ExtendedReal scaled =
          scaleByPowerOfTen(unit, unit.load(value), static_cast<std::int16_t>(p));
      ASSERT_EQ(scaled, toExtended(expected, false)) << value << " x 10^" << p;
    }
  }
}

TEST_P(NumberFormattingTest, PowersBeyondTheTablesLeaveTheRangeInsteadOfReadingPastThem) {
  unit.model().setControlWord(ControlWords::quietWord);
  const ExtendedReal infinity{0x8000000000000000, 0x7FFF};
  const ExtendedReal zero{0, 0};
  EXPECT_EQ(scaleByPowerOfTen(unit, unit.constant(1), 32767), infinity);
  // The large powers 8 to 4096 add up to 8184, so 12288 = 8192 + 4096 needs a bit that has no
  // table entry.
  EXPECT_EQ(scaleByPowerOfTen(unit, unit.constant(1), 12288), infinity);
  // The lowest 16-bit power, whose magnitude 32768 does not fit a signed 16-bit integer.
  EXPECT_EQ(scaleByPowerOfTen(unit, unit.constant(1), -32768), zero);
  EXPECT_EQ(scaleByPowerOfTen(unit, {0xFFFFFFFFFFFFFFFF, 0x7FFE}, -12288), zero);
  // Under the default word leaving the range is the overflow fault.
  unit.resetArithmetic();
  scaleByPowerOfTen(unit, unit.constant(1), 20000);
  EXPECT_EQ(work.pendingArithmeticError, 6);
}

// ---------------------------------------------------------------------------
// The reference: the conversion's steps on exact integers.

// The digits of |x| to seven places and the decimal exponent E (0.d1...d7 x 10^E).
struct ReferenceDigits {
  std::uint32_t sevenDigits = 0;  // 0 for zero
  int exponent = 1;
};

// Scales |x| to an integer of eighteen digits and cuts the leading ones off it. For 12 the binary
// exponent is 3 and k starts at 0, giving 12 x 10^17; that is too large, so it is divided by ten
// and k becomes 1. The result is 1200000 with exponent 2, or 0.12 x 10^2.
ReferenceDigits referenceDigits(SingleReal x) {
  if (x == 0) return {};
  const ExactValue v = fromSingle(std::fabs(x));
  const int binaryExponent = v.exponent + 63;
  // 19728 / 65536 is just under log10(2), so this estimates the decimal exponent from the binary
  // one. It can come out one too low, which the division below corrects; one too high would fail
  // the lower bound check.
  int k = static_cast<int>(std::floor(binaryExponent * 19728 / 65536.0));
  bool overflow = false;
  ExactValue y = roundToIntegerExact(scaleExact(v, 17 - k, overflow));
  const std::uint64_t eighteenDigits = 1000000000000000000;
  if (integerValue(y) >= eighteenDigits) {
    y = roundToIntegerExact(divideExact(y, exactInteger(10), overflow));
    ++k;
  }
  const std::uint64_t integer = integerValue(y);
  EXPECT_GE(integer, eighteenDigits / 10) << x;
  EXPECT_LT(integer, eighteenDigits) << x;
  EXPECT_FALSE(overflow);
  // The first eight digits; the eighth alone rounds the seventh, half up.
  const std::uint64_t eight = integer / 10000000000;
  // For 2451544.5 the eight digits are 24515445, and (24515445 + 5) / 10 = 2451545. Digits after
  // the eighth are already cut off and have no say.
  ReferenceDigits digits{static_cast<std::uint32_t>((eight + 5) / 10), k + 1};
  // The carry can run through all seven digits: 0.01f gives 99999997, which rounds to 10000000.
  // Going back to 1000000 and raising the exponent keeps the value and the digit count.
  if (digits.sevenDigits == 10000000) {
    digits.sevenDigits = 1000000;
    ++digits.exponent;
  }
  return digits;
}

std::string referenceText(SingleReal x) {
  const ReferenceDigits reference = referenceDigits(x);
  if (reference.sevenDigits == 0) return " 0 ";
  std::string d = std::to_string(reference.sevenDigits);
  // The first digit is never zero here, so something is always left: 1000000 becomes "1".
  d.erase(d.find_last_not_of('0') + 1);
  const int n = static_cast<int>(d.size());
  const int e = reference.exponent;
  std::string body;
  // With n digits and the point after the first e, n <= e means an integer: "1" with e = 4 gives
  // 1000.
  if (n <= e && e <= 7) {
    body = d + std::string(e - n, '0');
  } else if (e < n && n - e <= 7) {
    // n - e is the number of places after the point. For 0.000015 the digits are "15" and e = -4,
    // so four zeros follow the point and six places are used.
    body = e >= 1 ? d.substr(0, e) + "." + d.substr(e) : "." + std::string(-e, '0') + d;
  } else {
    // One digit stands before the point, so the printed exponent is e - 1. If e is not above 7,
    // this branch implies a negative e, so 1 - e is its positive magnitude.
    body = d.substr(0, 1) + (n > 1 ? "." + d.substr(1) : "") + "E" +
           (e > 7 ? "+" + std::to_string(e - 1) : "-" + std::to_string(1 - e));
  }
  return (std::signbit(x) ? "-" : " ") + body + " ";
}

SingleReal fromBits(std::uint32_t bits) { return std::bit_cast<SingleReal>(bits); }
std::uint32_t bitsOf(SingleReal value) { return std::bit_cast<std::uint32_t>(value); }
SingleReal decimal(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

TEST_P(NumberFormattingTest, AMillionSingleRealsAgreeWithTheExactReference) {
  std::mt19937_64 random(20260101);
  std::vector<SingleReal> values;
  const auto finite = [](SingleReal v) { return std::isfinite(v); };
  // Every exponent range, denormals included.
  while (values.size() < 500000) {
    // Random bit patterns spread over the exponents evenly, unlike random values; infinities and
    // NaNs are drawn again.
    const SingleReal v = fromBits(static_cast<std::uint32_t>(random()));
    if (finite(v)) values.push_back(v);
  }
  // The mask keeps the sign and fraction and clears the exponent, leaving denormals and zeros of
  // either sign.
  for (int i = 0; i < 20000; ++i) values.push_back(fromBits(random() & 0x807FFFFF));
  // Eighth digits of exactly 5: N + 0.5 with seven digits N, and 10 N + 5.
  std::uniform_int_distribution<std::uint32_t> sevenDigits(1000000, 9999999);
  std::uniform_int_distribution<std::uint32_t> halfTies(1000000, 8388607);  // N + 0.5 exact
  // The upper limit gives 16777215 = 2^24 - 1, so 10 N + 5 is exact in a single.
  std::uniform_int_distribution<std::uint32_t> tieTens(1000000, 1677721);
  for (int i = 0; i < 100000; ++i)
    values.push_back(static_cast<SingleReal>(halfTies(random)) + 0.5f);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t scale = static_cast<std::int32_t>(random() % 41) - 20;
    // Odd passes keep the exact tie; even ones move it by a power of two between 2^-20 and 2^20.
    values.push_back(
        std::ldexp(static_cast<SingleReal>(tieTens(random) * 10 + 5), i % 2 ? 0 : scale));
  }
  // Integers of either sign, on both sides of the seven-digit bound.
  std::uniform_int_distribution<std::int32_t> integers(-16777216, 16777216);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<SingleReal>(integers(random)));
  // Neighbours of powers of ten, of the carry boundaries 9.9999995 x 10^m, and
  // of the rounding boundaries d.dddddd5 x 10^m.
  for (int m = -45; m <= 38; ++m) {
    for (const char* mantissa : {"1", "9.9999995"}) {
      const SingleReal centre = decimal(std::string(mantissa) + "e" + std::to_string(m));
      for (int step = -1000; step <= 1000; ++step) {
        // Adding to the bit pattern steps to adjacent singles. A negative step works through
        // unsigned wraparound.
        const SingleReal v = fromBits(bitsOf(centre) + static_cast<std::uint32_t>(step));
        // Near the smallest denormal the steps pass zero and wrap into other patterns, and
        // 9.9999995e38 starts from infinity; this drops what is unusable.
        if (finite(v) && v > 0) values.push_back(v);
      }
    }
  }
  std::uniform_int_distribution<int> exponents(-45, 38);
  for (int i = 0; i < 20000; ++i) {
    // Seven digits, then a 5: 1234567 with exponent 0 reads "12345675e-7", or 1.2345675. Few such
    // values are exact in a single, hence the neighbours on both sides.
    const SingleReal centre =
        decimal(std::to_string(sevenDigits(random)) + "5e" + std::to_string(exponents(random) - 7));
    for (int step = -2; step <= 2; ++step) {
      const SingleReal v = fromBits(bitsOf(centre) + static_cast<std::uint32_t>(step));
      if (finite(v)) values.push_back(v);
    }
  }

  int mismatches = 0;
  for (const SingleReal v : values) {
    const std::optional<std::string> shown = text(v);
    const std::string expected = referenceText(v);
    // Every mismatch is counted, but the first ten alone are printed. A missing text counts as one
    // too.
    if (shown != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << bitsOf(v) << std::dec << " (" << v << "): \""
                    << shown.value_or("<none>") << "\", expected \"" << expected << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
  EXPECT_EQ(work.pendingArithmeticError, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, NumberFormattingTest, ::testing::ValuesIn(arithmeticModels()),
                         modelName);

}  // namespace
}  // namespace daycount
