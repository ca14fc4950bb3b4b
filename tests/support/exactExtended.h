// Reference arithmetic for the number tests, from first principles: a working
// value is an integer significand times a power of two; each operation is
// computed exactly on integers and then rounded once to a 64-bit significand,
// to nearest with ties to even, with the ExtendedReal range (denormals below
// 2^-16382, overflow to infinity at 2^16384). Powers of ten are exact big
// integers. Nothing here shares code with the program's conversions.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/extendedReal.h"
#include "runtime/wideUnsigned.h"

namespace daycount::testing {

// significand x 2^exponent, exponent that of the significand's lowest bit.
struct ExactValue {
  std::uint64_t significand = 0;
  int exponent = 0;
  bool infinity = false;

  bool operator==(const ExactValue&) const = default;
};

inline constexpr int lowestBitExponent = -16382 - 63;  // of the denormals' last bit
inline constexpr int highestTopBitExponent = 16383;

inline int bitLength(Wide m) {
  const auto high = static_cast<std::uint64_t>(m >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(m));
}

// Rounds (m, plus something below one unit of m when `sticky`) x 2^e.
inline ExactValue roundExact(Wide m, bool sticky, int e, bool& overflow) {
  if (m == 0) return {};
  const int length = bitLength(m);
  int lowest = std::max(e + length - 64, lowestBitExponent);
  const int shift = lowest - e;
  std::uint64_t q = 0;
  if (shift <= 0) {
    q = static_cast<std::uint64_t>(m << -shift);
  } else if (shift > length) {
    q = 0;  // below half of the smallest denormal
  } else {
    const Wide kept = shift >= 128 ? 0 : m >> shift;
    const Wide rest = shift >= 128 ? m : m - (kept << shift);
    const Wide half = Wide(1) << (shift - 1);
    const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
    Wide rounded = kept + (up ? 1 : 0);
    if (rounded >> 64) {
      rounded >>= 1;
      ++lowest;
    }
    q = static_cast<std::uint64_t>(rounded);
  }
  if (q == 0) return {};
  if (lowest + 63 > highestTopBitExponent) {
    overflow = true;
    return {0x8000000000000000, 0, true};
  }
  return {q, lowest, false};
}

inline ExactValue normalised(ExactValue v) {
  if (v.significand == 0 || v.infinity) return v;
  const int up = std::countl_zero(v.significand);
  return {v.significand << up, v.exponent - up, false};
}

inline ExactValue exactInteger(std::uint64_t value) {
  bool unused = false;
  return roundExact(value, false, 0, unused);
}

inline ExactValue multiplyExact(ExactValue a, ExactValue b, bool& overflow) {
  if (a.infinity || b.infinity) return {0x8000000000000000, 0, true};
  return roundExact(Wide(a.significand) * b.significand, false, a.exponent + b.exponent, overflow);
}

inline ExactValue divideExact(ExactValue a, ExactValue b, bool& overflow) {
  if (b.infinity) return {};
  if (a.infinity) return a;
  a = normalised(a);
  b = normalised(b);
  if (a.significand == 0) return {};
  // 2^63 <= a, b < 2^64: the quotient to 66 or 67 bits, the rest as sticky.
  const Wide numerator = Wide(a.significand) << 64;
  const Wide first = numerator / b.significand;
  const Wide remainder = (numerator % b.significand) << 2;
  const Wide quotient = (first << 2) | (remainder / b.significand);
  const bool sticky = remainder % b.significand != 0;
  return roundExact(quotient, sticky, a.exponent - b.exponent - 66, overflow);
}

// To an integer, nearest with ties to even.
inline ExactValue roundToIntegerExact(ExactValue v) {
  if (v.infinity || v.exponent >= 0 || v.significand == 0) return v;
  const int shift = -v.exponent;
  if (shift > 64) return {};
  const Wide m = v.significand;
  const Wide kept = m >> shift;
  const Wide rest = m - (kept << shift);
  const Wide half = Wide(1) << (shift - 1);
  const bool up = rest > half || (rest == half && (kept & 1) != 0);
  bool unused = false;
  return roundExact(kept + (up ? 1 : 0), false, 0, unused);
}

// The integer value of an integral v below 2^64.
inline std::uint64_t integerValue(ExactValue v) {
  if (v.significand == 0) return 0;
  return v.exponent >= 0 ? v.significand << v.exponent : v.significand >> -v.exponent;
}

inline ExtendedReal toExtended(ExactValue v, bool negative) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (v.infinity) return {0x8000000000000000, static_cast<std::uint16_t>(sign | 0x7FFF)};
  if (v.significand == 0) return {0, sign};
  if ((v.significand >> 63) == 0) return {v.significand, sign};  // denormal
  return {v.significand,
          static_cast<std::uint16_t>(sign | (v.exponent + 63 + extendedExponentBias))};
}

inline ExactValue fromSingle(SingleReal value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  const std::uint32_t field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0) return normalised({fraction, -149, false});
  return normalised({fraction | 0x800000, static_cast<int>(field) - 150, false});
}

// Unbounded unsigned integers, enough for exact powers of ten.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint32_t value) : limbs_{value} {}

  static BigUnsigned powerOfTen(int power) {
    BigUnsigned result(1);
    for (int i = 0; i < power; ++i) result.multiplySmall(10);
    return result;
  }

  void multiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  int bitLength() const {
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - std::countl_zero(limbs_.back());
  }
  bool bit(int index) const { return (limbs_[index / 32] >> (index % 32)) & 1; }

  // The nearest ExtendedReal, ties to even.
  ExactValue rounded() const {
    const int length = bitLength();
    const int lowKept = std::max(0, length - 128);
    Wide top = 0;
    for (int i = length - 1; i >= lowKept; --i) top = (top << 1) | (bit(i) ? 1 : 0);
    bool sticky = false;
    for (int i = 0; i < lowKept && !sticky; ++i) sticky = bit(i);
    bool overflow = false;
    return roundExact(top, sticky, lowKept, overflow);
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// value x 10^p by the same roundings as the program's scaling: the power
// composed from 10^(p mod 8) and the nearest ExtendedReals to 10^(8 x 2^j),
// one rounding per product, and one for the value itself.
inline ExactValue scaleExact(ExactValue value, int p, bool& overflow) {
  static const std::vector<ExactValue> largePowers = [] {
    std::vector<ExactValue> powers;
    for (int j = 0; j < 10; ++j) powers.push_back(BigUnsigned::powerOfTen(8 << j).rounded());
    return powers;
  }();
  if (p > 4096) {
    value = multiplyExact(value, largePowers[9], overflow);
    p -= 4096;
  }
  if (p < -4096) {
    value = divideExact(value, largePowers[9], overflow);
    p += 4096;
  }
  if (p == 0) return value;
  const int magnitude = p < 0 ? -p : p;
  std::uint64_t small = 1;
  for (int i = 0; i < magnitude % 8; ++i) small *= 10;
  ExactValue factor = exactInteger(small);
  for (int j = 0; j < 10; ++j) {
    if ((magnitude >> (3 + j)) & 1) factor = multiplyExact(factor, largePowers[j], overflow);
  }
  return p > 0 ? multiplyExact(value, factor, overflow) : divideExact(value, factor, overflow);
}

}  // namespace daycount::testing
