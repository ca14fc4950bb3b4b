// Number formatting: the one format of every number the program shows (a sign
// position, at most seven significant digits, a trailing blank), and the
// scaling by powers of ten that number input shares.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/extendedReal.h"

namespace daycount {

class ArithmeticUnit;

struct DecimalImage {
  std::array<std::uint8_t, 19> digits{};  // P ASCII digits and a zero byte
  std::int16_t exponent = 0;              // value = 0.d1d2...dP x 10^exponent
  bool negative = false;
  bool notFinite = false;
};

// At most 14 bytes for a SingleReal; 16 for any ExtendedReal, whose exponent
// can have four digits.
inline constexpr std::size_t numberTextBytes = 16;

// value x 10^power, in the unit's arithmetic under the control word in force.
ExtendedReal scaleByPowerOfTen(ArithmeticUnit& unit, ExtendedReal value, std::int16_t power);
DecimalImage decimalDigits(ArithmeticUnit& unit, ExtendedReal value, int digitCount);
// The text of the value, or nullopt for an infinity or a NaN.
std::optional<std::uint8_t> formatNumber(ArithmeticUnit& unit, ExtendedReal value,
                                         std::span<std::uint8_t, numberTextBytes> text);

}  // namespace daycount
