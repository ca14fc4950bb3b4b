// The two number formats of the program and the arithmetic model that works on
// them.
//
// SingleReal is IEEE 754 binary32, the type of every numeric variable.
// ExtendedReal is the 80-bit extended format of the 8087 family: sign bit,
// 15-bit biased exponent (bias 16383), 64-bit significand with an explicit
// integer bit. Every expression is evaluated in it.
//
// ExtendedModel is the arithmetic unit itself, bit for bit: the hardware's
// 80-bit `long double` under explicit control words on x86, or an exact
// software model anywhere else. A model never traps: it delivers the result
// that the 8087 gives with the exception masked, and raises the exception's
// sticky flag. Which flags count as faults (the control word's unmasked ones),
// and what code a fault gets, is decided one level up, in ArithmeticUnit.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace daycount {

using SingleReal = float;
static_assert(std::numeric_limits<SingleReal>::is_iec559 && sizeof(SingleReal) == 4,
              "SingleReal must be IEEE 754 binary32");

struct ExtendedReal {
  std::uint64_t significand = 0;   // bit 63 is the explicit integer bit
  std::uint16_t signExponent = 0;  // bit 15 sign, bits 0-14 biased exponent
  // Always zero: the value is 16 bytes with no padding.
  std::uint16_t unusedWord = 0;
  std::uint32_t unusedDoubleWord = 0;

  constexpr bool negative() const;
  constexpr std::uint16_t biasedExponent() const;
  friend constexpr bool operator==(const ExtendedReal&, const ExtendedReal&) = default;
};

// The fields of the 80-bit format.
inline constexpr std::uint16_t extendedSignBit = 0x8000;  // of signExponent
inline constexpr std::uint16_t extendedExponentMask =
    0x7FFF;  // of signExponent; all ones: NaN, infinity
inline constexpr std::uint16_t extendedExponentBias = 16383;
inline constexpr std::uint64_t extendedIntegerBit = 0x8000000000000000;  // of significand

constexpr bool ExtendedReal::negative() const { return (signExponent & extendedSignBit) != 0; }
constexpr std::uint16_t ExtendedReal::biasedExponent() const {
  return signExponent & extendedExponentMask;
}

// The packed decimal store holds the integers below 10^18 in magnitude.
inline constexpr std::uint64_t packedDecimalLimit = 1000000000000000000;

// Status and mask bits, as in the 8087's status word and control word.
namespace ArithmeticFlag {
inline constexpr std::uint16_t invalid = 0x01;
inline constexpr std::uint16_t denormal = 0x02;
inline constexpr std::uint16_t zeroDivide = 0x04;
inline constexpr std::uint16_t overflow = 0x08;
inline constexpr std::uint16_t underflow = 0x10;
inline constexpr std::uint16_t precision = 0x20;
inline constexpr std::uint16_t all = 0x3F;
}  // namespace ArithmeticFlag

// Control word fields: bits 0-5 the masks (the ArithmeticFlag bits), 8-9
// precision, 10-11 rounding, 12 infinity control; 6 and 13 to 15 reserved.
namespace ControlWordField {
inline constexpr std::uint16_t roundingMask = 0x0C00;
inline constexpr std::uint16_t roundNearest = 0x0000;
inline constexpr std::uint16_t roundDown = 0x0400;
inline constexpr std::uint16_t roundUp = 0x0800;
inline constexpr std::uint16_t roundTowardZero = 0x0C00;
inline constexpr std::uint16_t precisionMask = 0x0300;
inline constexpr std::uint16_t precision64 = 0x0300;
inline constexpr std::uint16_t infinityControl = 0x1000;
inline constexpr std::uint16_t reservedBits = 0xE040;
inline constexpr std::uint16_t reservedBit6 = 0x0040;  // the one of them the initial word sets
}  // namespace ControlWordField

// The unit's control word after its initialisation: every exception masked,
// 64-bit precision, rounding to nearest.
inline constexpr std::uint16_t initialControlWord =
    ArithmeticFlag::all | ControlWordField::reservedBit6 | ControlWordField::precision64 |
    ControlWordField::roundNearest;
static_assert(initialControlWord == 0x037F);

enum class RealOrder : std::uint8_t { greater, less, equal, unordered };

// An 18-digit packed decimal integer as the 8087 stores it: bytes 0 to 8 hold
// two digits each, least significant byte first (low nibble the lower digit);
// byte 9 holds the sign in bit 7.
using PackedDecimal = std::array<std::uint8_t, 10>;

class ExtendedModel {
 public:
  virtual ~ExtendedModel() = default;

  // The control word in force: rounding (bits 10-11) and the six masks. The
  // precision field is always 64 bits in this program.
  virtual void setControlWord(std::uint16_t word) = 0;
  virtual std::uint16_t controlWord() const = 0;
  // The sticky exception flags raised since they were last cleared.
  virtual std::uint16_t exceptionFlags() const = 0;
  virtual void clearExceptions() = 0;

  // Loads: exact (a signalling NaN loaded from binary32 raises invalid and is
  // quieted, a binary32 denormal raises denormal).
  virtual ExtendedReal loadSingle(SingleReal value) = 0;
  virtual ExtendedReal loadInteger(std::int64_t value) = 0;

  // Arithmetic, rounded to the 64-bit significand under the control word.
  virtual ExtendedReal add(ExtendedReal a, ExtendedReal b) = 0;
  virtual ExtendedReal subtract(ExtendedReal a, ExtendedReal b) = 0;
  virtual ExtendedReal multiply(ExtendedReal a, ExtendedReal b) = 0;
  virtual ExtendedReal divide(ExtendedReal a, ExtendedReal b) = 0;
  // The quotient of two integers, each loaded exactly: divide on their
  // encodings (loadInteger's), which a model may do straight from the integers.
  virtual ExtendedReal divideIntegers(std::int64_t a, std::int64_t b) = 0;
  // Sign changes are exact and raise no flag on either model.
  ExtendedReal negate(ExtendedReal a) const {
    a.signExponent ^= extendedSignBit;
    return a;
  }
  ExtendedReal absolute(ExtendedReal a) const {
    a.signExponent &= extendedExponentMask;
    return a;
  }
  // Round to an integer under the control word's rounding (frndint).
  virtual ExtendedReal roundToInteger(ExtendedReal a) = 0;
  // The same under `word`, with `after` in force once it is done: a floor
  // between two control word loads, which a model may do in one step.
  virtual ExtendedReal roundToIntegerUnder(ExtendedReal a, std::uint16_t word,
                                           std::uint16_t after) {
    setControlWord(word);
    const ExtendedReal result = roundToInteger(a);
    setControlWord(after);
    return result;
  }
  // Comparison (fcom): a NaN operand raises invalid and gives unordered.
  virtual RealOrder compare(ExtendedReal a, ExtendedReal b) = 0;

  // Stores.
  virtual SingleReal storeSingle(ExtendedReal a) = 0;  // rounded under the control word
  // Rounded to an integer under the control word (fbstp); a value of 18 digits
  // or more, an infinity or a NaN raises invalid and stores the packed decimal
  // indefinite, as the 8087 does with invalid masked.
  virtual PackedDecimal storePackedDecimal(ExtendedReal a) = 0;
};

}  // namespace daycount
