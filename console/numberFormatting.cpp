// Number formatting: the decimal digits of a working value and the text of a
// number in the program's one format.
//
// The digits come from one scaling by a power of ten, one rounding to an
// 18-digit integer and one packed-decimal store, never from a loop of
// divisions by ten. Every step is an operation of the arithmetic unit, so the
// digits are the same on the hardware unit and on the software model; the
// conversion runs under quietWord and leaves no flag behind, so it can
// never become an arithmetic fault. An integer of at most seven digits is
// written from its own digits: on either unit those steps are exact for it
// and give nothing else.
#include "console/numberFormatting.h"

#include <algorithm>

#include "platform/fastPaths.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/ordinaryValues.h"

namespace daycount {

namespace {

// 10^0 to 10^7, exact as 32-bit integers.
constexpr std::array<std::int32_t, 8> smallPowerTable = {1,     10,     100,     1000,
                                                         10000, 100000, 1000000, 10000000};

// 10^(8 x 2^j) for j = 0 to 9, each the ExtendedReal nearest to the exact
// power (ties to even): significand with its integer bit, biased exponent.
constexpr std::array<ExtendedReal, 10> largePowerTable = {{
    {0xBEBC200000000000, 0x4019},  // 10^8, exact
    {0x8E1BC9BF04000000, 0x4034},  // 10^16, exact
    {0x9DC5ADA82B70B59E, 0x4069},  // 10^32
    {0xC2781F49FFCFA6D5, 0x40D3},  // 10^64
    {0x93BA47C980E98CE0, 0x41A8},  // 10^128
    {0xAA7EEBFB9DF9DE8E, 0x4351},  // 10^256
    {0xE319A0AEA60E91C7, 0x46A3},  // 10^512
    {0xC976758681750C17, 0x4D48},  // 10^1024
    {0x9E8B3B5DC53D5DE5, 0x5A92},  // 10^2048
    {0xC46052028A20979B, 0x7525},  // 10^4096
}};

constexpr int largestTablePower = 4096;
// Below 8 x 2^10 the ten table entries cover every power; a larger one would
// index past them, and 10^8191 already leaves the ExtendedReal range as any
// larger power does.
constexpr int largestComposedPower = 8191;

constexpr auto eighteenDigitBound = static_cast<std::int64_t>(packedDecimalLimit);  // exact
constexpr int packedDigits = 18;
static_assert(std::tuple_size_v<PackedDecimal> == packedDigits / 2 + 1,
              "nine bytes of digit pairs and the sign byte");

// log10(2) as 19728 / 65536: with the binary exponent e, ⌊e x 19728 / 65536⌋
// is ⌊log10 x⌋ or one less for every SingleReal.
constexpr std::int32_t log10Of2Times65536 = 19728;

constexpr int shownDigits = 7;

// The integers of at most seven digits: their text is their own digits.
constexpr auto shownIntegerBound = static_cast<std::int64_t>(smallPowerTable[shownDigits]);

// "00" to "99", the text of each pair of digits.
constexpr std::array<std::uint8_t, 200> digitPairs = [] {
  std::array<std::uint8_t, 200> pairs{};
  for (int pair = 0; pair < 100; ++pair) {
    pairs[2 * pair] = static_cast<std::uint8_t>('0' + pair / 10);
    pairs[2 * pair + 1] = static_cast<std::uint8_t>('0' + pair % 10);
  }
  return pairs;
}();

// The frame of every number's text: the sign position, the body `put` writes
// from text[1] on (giving its length), and one blank behind it.
template <class Body>
std::uint8_t framedText(bool negative, std::span<std::uint8_t, numberTextBytes> text, Body put) {
  text[0] = negative ? '-' : ' ';
  const std::size_t end = 1 + put(text.data() + 1);
  text[end] = ' ';
  return static_cast<std::uint8_t>(end + 1);
}

// The digits of an integer below 10^7, as many as it has: what the general
// layout writes for it, its own digits with neither point nor exponent.
std::size_t integerDigits(std::uint32_t magnitude, std::uint8_t* out) {
  int digitCount = 1;
  while (digitCount < shownDigits &&
         magnitude >= static_cast<std::uint32_t>(smallPowerTable[digitCount])) {
    ++digitCount;
  }
  // Two digits a step from the last one, then the first alone if one is left.
  int position = digitCount;
  for (; position > 1; position -= 2) {
    const std::uint32_t pair = magnitude % 100;
    magnitude /= 100;
    out[position - 2] = digitPairs[2 * pair];
    out[position - 1] = digitPairs[2 * pair + 1];
  }
  if (position == 1) out[0] = static_cast<std::uint8_t>('0' + magnitude);
  return static_cast<std::size_t>(digitCount);
}

}  // namespace

ExtendedReal scaleByPowerOfTen(ArithmeticUnit& unit, ExtendedReal value, std::int16_t power) {
  int p = power;
  if (p > largestTablePower) {
    value = unit.multiply(value, largePowerTable.back());
    p -= largestTablePower;
  }
  if (p < -largestTablePower) {
    value = unit.divide(value, largePowerTable.back());
    p += largestTablePower;
  }
  if (p == 0) return value;
  const int magnitude = std::min(p < 0 ? -p : p, largestComposedPower);
  ExtendedReal factor = unit.constant(smallPowerTable[magnitude % 8]);
  std::size_t entry = 0;
  for (int bits = magnitude / 8; bits != 0; bits >>= 1, ++entry) {
    if (bits & 1) factor = unit.multiply(factor, largePowerTable[entry]);
  }
  // The value itself is rounded once, here.
  return p > 0 ? unit.multiply(value, factor) : unit.divide(value, factor);
}

DecimalImage decimalDigits(ArithmeticUnit& unit, ExtendedReal value, int digitCount) {
  ExtendedModel& model = unit.model();
  const std::uint16_t savedWord = model.controlWord();
  model.setControlWord(ControlWords::quietWord);

  DecimalImage image;
  const std::uint16_t biased = value.biasedExponent();
  if (biased == 0) {
    // A zero of either sign, and an ExtendedReal denormal, are shown as zero.
    std::fill_n(image.digits.begin(), digitCount, '0');
    image.exponent = 1;
  } else if (biased == extendedExponentMask) {
    image.notFinite = true;
  } else {
    image.negative = value.negative();
    const std::int32_t binaryExponent = biased - extendedExponentBias;  // [-16382, 16383]
    // The product's upper 16 bits: an arithmetic shift, so ⌊⌋ also for e < 0.
    std::int32_t k = (binaryExponent * log10Of2Times65536) >> 16;  // [-4932, 4931]
    ExtendedReal y = scaleByPowerOfTen(unit, unit.absolute(value),
                                       static_cast<std::int16_t>(packedDigits - 1 - k));
    y = unit.roundToInteger(y);
    if (unit.compare(y, unit.constant(eighteenDigitBound)) != RealOrder::less) {
      y = unit.divide(y, unit.constant(10));
      ++k;
    }
    const PackedDecimal packed = unit.storePackedDecimal(y);
    std::array<std::uint8_t, packedDigits> digit{};  // D1 (most significant) to D18, in ASCII
    // Only the digits shown and the one that rounds them are ever read.
    const int pairsRead = std::min(digitCount / 2 + 1, packedDigits / 2);
    for (int pair = 0; pair < pairsRead; ++pair) {
      const std::uint8_t byte = packed[packedDigits / 2 - 1 - pair];
      digit[2 * pair] = static_cast<std::uint8_t>('0' + (byte >> 4));
      digit[2 * pair + 1] = static_cast<std::uint8_t>('0' + (byte & 0x0F));
    }
    int exponent = k + 1;
    // Only digit P+1 decides: a 5 there rounds up whatever follows it.
    if (digitCount < packedDigits && digit[digitCount] >= '5') {
      int position = digitCount - 1;
      while (position >= 0 && digit[position] == '9') digit[position--] = '0';
      if (position >= 0) {
        ++digit[position];
      } else {
        digit[0] = '1';
        ++exponent;
      }
    }
    std::copy_n(digit.begin(), digitCount, image.digits.begin());
    image.exponent = static_cast<std::int16_t>(exponent);
  }

  model.clearExceptions();
  model.setControlWord(savedWord);
  return image;
}

namespace {

// The text of any value, from its decimal digits.
std::optional<std::uint8_t> textOfDigits(ArithmeticUnit& unit, ExtendedReal value,
                                         std::span<std::uint8_t, numberTextBytes> text) {
  const DecimalImage image = decimalDigits(unit, value, shownDigits);
  if (image.notFinite) return std::nullopt;

  return framedText(image.negative, text, [&](std::uint8_t* out) {
    std::size_t length = 0;
    const auto put = [&](std::uint8_t byte) { out[length++] = byte; };
    const auto putDigits = [&](int from, int to) {
      for (int i = from; i < to; ++i) put(image.digits[i]);
    };
    int n = shownDigits;  // digits up to the last one that is not 0
    while (n > 0 && image.digits[n - 1] == '0') --n;
    const int e = image.exponent;
    if (n == 0) {
      put('0');
    } else if (n <= e && e <= shownDigits) {
      putDigits(0, n);
      for (int i = n; i < e; ++i) put('0');
    } else if (e < n && n - e <= shownDigits) {
      if (e >= 1) {
        putDigits(0, e);
        put('.');
        putDigits(e, n);
      } else {
        put('.');
        for (int i = 0; i < -e; ++i) put('0');
        putDigits(0, n);
      }
    } else {
      put(image.digits[0]);
      if (n > 1) {
        put('.');
        putDigits(1, n);
      }
      put('E');
      const bool large = e > shownDigits;
      put(large ? '+' : '-');
      const int magnitude = large ? e - 1 : 1 - e;  // [1, 9999]
      bool started = false;
      for (const int place : {1000, 100, 10, 1}) {
        const int d = magnitude / place % 10;
        started = started || d != 0 || place == 1;
        if (started) put(static_cast<std::uint8_t>('0' + d));
      }
    }
    return length;
  });
}

}  // namespace

std::optional<std::uint8_t> formatNumber(ArithmeticUnit& unit, ExtendedReal value,
                                         std::span<std::uint8_t, numberTextBytes> text) {
  // Most numbers the program shows are such integers (days, months, years,
  // day numbers). Every step of the conversion is exact for them and gives
  // their own digits, so the text is written from the integer; the unit is
  // left as the conversion leaves it, its flags cleared and its word the same.
  if constexpr (fastPaths) {
    std::int64_t integer = 0;
    if (ordinaryValues::smallInteger(value, integer) && integer > -shownIntegerBound &&
        integer < shownIntegerBound) {
      unit.clearExceptions();
      const auto magnitude = static_cast<std::uint32_t>(integer < 0 ? -integer : integer);
      return framedText(integer < 0, text,
                        [&](std::uint8_t* out) { return integerDigits(magnitude, out); });
    }
  }
  return textOfDigits(unit, value, text);
}

}  // namespace daycount
