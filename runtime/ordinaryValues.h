// The working values the arithmetic unit can work on itself, without the
// model: the ordinary values (no fault can come of them), the integers among
// them, and the exact results of a few operations on those. Inline, as every
// operation asks about its operands.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "runtime/extendedReal.h"
#include "runtime/wideUnsigned.h"

namespace daycount::ordinaryValues {

inline constexpr int bias = extendedExponentBias;
inline constexpr std::uint64_t integerBit = extendedIntegerBit;

// Magnitudes below 2^4096: sums and products of two stay below 2^8194, far
// inside the range (2^16384), and nonzero ones above 2^-8194, far above the
// denormals; no NaN, infinity or unsupported encoding among them. So add,
// subtract, multiply, compare and rounding raise no fault on two of them, nor
// a division by a nonzero one.
inline constexpr int ordinaryRange = 4096;

inline bool isZero(ExtendedReal x) { return x.biasedExponent() == 0 && x.significand == 0; }

inline bool ordinary(ExtendedReal x) {
  const int e = x.biasedExponent();
  if (e == 0) return x.significand == 0;
  return (x.significand & integerBit) != 0 && e >= bias - ordinaryRange && e < bias + ordinaryRange;
}

// An ordinary value with no fraction bits below 2^62 in magnitude, as a
// signed integer (a zero of either sign is 0). Sums, differences, products
// that fit 64 bits and quotients without remainder of two such values are
// exact integers: rounding changes nothing and no flag is raised.
// Inline everywhere: the arithmetic operations ask this of both operands.
[[gnu::always_inline]] inline bool smallInteger(ExtendedReal x, std::int64_t& value) {
  // Unsigned, so that the values below 1 (zeros among them) fall out with the large ones.
  const unsigned e = static_cast<unsigned>(x.biasedExponent() - bias);
  if (e > 61) {
    value = 0;
    return isZero(x);
  }
  if ((x.significand & integerBit) == 0) return false;
  if ((x.significand << (e + 1)) != 0) return false;  // bits below the point
  const auto magnitude = static_cast<std::int64_t>(x.significand >> (63 - e));
  value = x.negative() ? -magnitude : magnitude;
  return true;
}

// A binary32 value with no fraction bits below 2^62 in magnitude, as a
// signed integer (a zero of either sign is 0). Such a value converts to a
// 64-bit integer and back unchanged, and one with fraction bits does not:
// fewer steps than taking its bits apart. Below 2^62 in magnitude is below
// its bits without the sign (NaNs are above).
[[gnu::always_inline]] inline bool smallInteger(SingleReal x, std::int64_t& value) {
  constexpr auto limitBits = std::bit_cast<std::uint32_t>(0x1p62f);
  if ((std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFF) >= limitBits) return false;
  value = static_cast<std::int64_t>(x);
  return static_cast<SingleReal>(value) == x;
}

// An integer in the working format, exactly (|value| <= 2^63 has 64 bits).
[[gnu::always_inline]] inline ExtendedReal extendedOfInteger(std::int64_t value) {
  ExtendedReal result;
  if (value != 0) {
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = value < 0 ? ~bits + 1 : bits;
    const int shift = std::countl_zero(magnitude);
    result.significand = magnitude << shift;
    result.signExponent =
        static_cast<std::uint16_t>((value < 0 ? extendedSignBit : 0) | (bias + 63 - shift));
  }
  return result;
}

// A zero result's sign depends on the rounding mode only for a sum of
// opposite values: a nonzero exact sum, or a product or quotient (sign: the
// operands' signs combined), is the same in every mode.
inline ExtendedReal signedZeroOf(ExtendedReal a, ExtendedReal b) {
  ExtendedReal zero;
  zero.signExponent =
      static_cast<std::uint16_t>((a.signExponent ^ b.signExponent) & extendedSignBit);
  return zero;
}

// The product of two ordinary values when the 64-bit significand holds it
// exactly: it is then the same in every rounding mode, and raises no flag.
// The significands' product is from 2^126 up, its top 64 bits the result's
// significand once normalized; the exponents of two ordinary values add up
// to one far inside the range.
inline std::optional<ExtendedReal> exactProduct(ExtendedReal a, ExtendedReal b) {
  // Two nonzero ordinary values, the usual operands, are told at once: both
  // integer bits set, both exponents within the ordinary range.
  constexpr unsigned span = 2 * ordinaryRange;
  const unsigned aFromLowest = a.biasedExponent() - (bias - ordinaryRange);
  const unsigned bFromLowest = b.biasedExponent() - (bias - ordinaryRange);
  if (aFromLowest >= span || bFromLowest >= span ||
      (a.significand & b.significand & integerBit) == 0) {
    if (ordinary(a) && ordinary(b)) return signedZeroOf(a, b);  // a zero among them
    return std::nullopt;
  }
  const Wide product = Wide{a.significand} * b.significand;
  auto high = static_cast<std::uint64_t>(product >> 64);
  auto low = static_cast<std::uint64_t>(product);
  int exponent = a.biasedExponent() + b.biasedExponent() - bias + 1;
  if ((high & integerBit) == 0) {
    high = high << 1 | low >> 63;
    low <<= 1;
    --exponent;
  }
  if (low != 0) return std::nullopt;
  const auto sign = static_cast<std::uint16_t>((a.signExponent ^ b.signExponent) & extendedSignBit);
  return ExtendedReal{high, static_cast<std::uint16_t>(sign | exponent)};
}

// The zero or normal binary32 value that holds x exactly, if there is one:
// its exponent within the binary32 normal range, no significand bit below
// the 24 that binary32 keeps.
[[gnu::always_inline]] inline std::optional<SingleReal> exactSingle(ExtendedReal x) {
  const std::uint32_t sign = x.negative() ? 0x80000000u : 0u;
  if (isZero(x)) return std::bit_cast<SingleReal>(sign);
  const int e = x.biasedExponent() - bias;
  constexpr std::uint64_t droppedBits = (std::uint64_t{1} << 40) - 1;
  if ((x.significand & integerBit) == 0 || e < -126 || e > 127 ||
      (x.significand & droppedBits) != 0) {
    return std::nullopt;
  }
  const auto fraction = static_cast<std::uint32_t>(x.significand >> 40) & 0x7FFFFF;
  return std::bit_cast<SingleReal>(sign | static_cast<std::uint32_t>(e + 127) << 23 | fraction);
}

}  // namespace daycount::ordinaryValues
