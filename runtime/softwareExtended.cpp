// The software arithmetic model. Each operation takes its operands apart into
// a sign, an integer significand and a power of two, computes the exact
// result on 128-bit integers (a sticky bit standing for whatever lies beyond
// them), and hands it to the one rounding step, roundAndPack, which rounds
// once under the control word's rounding mode to the destination's
// significand and exponent range and raises precision, underflow and
// overflow.
//
// The 80-bit encodings, by exponent field and explicit integer bit:
//   exponent 0,      integer bit 0: zero, or a denormal (operand: flag D)
//   exponent 0,      integer bit 1: pseudo-denormal, read as exponent 1 (D)
//   exponent 1-7FFE, integer bit 1: normal
//   exponent 1-7FFE, integer bit 0: unnormal          } unsupported since the
//   exponent 7FFF,   integer bit 0: pseudo-NaN or -inf } 80387: invalid operand
//   exponent 7FFF,   integer bit 1: infinity (fraction 0), quiet NaN (bit 62
//                                    set) or signalling NaN
//
// Where the rules leave the unit a choice, these are the 80387's, as the
// hardware unit shows them:
// - tininess is detected after rounding, and with underflow masked it is
//   raised only for an inexact result;
// - of two NaN operands a quiet one wins over a signalling one, then the
//   larger significand, then the positive sign; an unsupported operand wins
//   over both and gives the indefinite;
// - the denormal flag comes from the operands of arithmetic, rounding to an
//   integer and comparison, also beside an infinity, but not from a
//   division by zero, nor from the stores;
// - the packed decimal store checks the range after rounding to an integer.
#include "runtime/softwareExtended.h"

#include <algorithm>
#include <bit>

#include "runtime/ordinaryValues.h"
#include "runtime/wideUnsigned.h"

namespace daycount {

namespace {

// ---------------------------------------------------------------- 128 bits

int leadingZeros(Wide value) {  // value != 0
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// (high x 2^64 + low) / divisor with its remainder, for high < divisor so
// that the quotient fits 64 bits: one divide instruction where the host has
// one, rather than the general 128-bit division.
std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                         std::uint64_t& remainder) {
#if defined(__x86_64__)
  std::uint64_t quotient = 0;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  const Wide dividend = (Wide{high} << 64) | low;
  remainder = static_cast<std::uint64_t>(dividend % divisor);
  return static_cast<std::uint64_t>(dividend / divisor);
#endif
}

// value / 2^count, with every bit shifted out ORed into the lowest bit.
Wide shiftRightJam(Wide value, int count) {
  if (count <= 0) return value;
  if (count >= 128) return value != 0 ? 1 : 0;
  const bool lost = (value & ((Wide{1} << count) - 1)) != 0;
  return (value >> count) | (lost ? 1 : 0);
}

// ---------------------------------------------------------------- operands

constexpr int exponentBias = extendedExponentBias;
constexpr int maximumExponentField = extendedExponentMask;
constexpr std::uint64_t integerBit = extendedIntegerBit;
constexpr std::uint64_t quietBit = 0x4000000000000000;
// The default NaN that an invalid operation delivers.
constexpr ExtendedReal indefinite{0xC000000000000000, 0xFFFF};

enum class Kind : std::uint8_t { zero, finite, infinity, quietNaN, signallingNaN, unsupported };

struct Operand {
  Kind kind = Kind::zero;
  bool negative = false;
  bool denormal = false;  // exponent field 0 with a nonzero significand
  int scale = 0;          // finite: value = significand * 2^scale
  std::uint64_t significand = 0;

  bool isNaN() const { return kind == Kind::quietNaN || kind == Kind::signallingNaN; }
};

Operand unpack(ExtendedReal x) {
  Operand operand;
  operand.negative = x.negative();
  operand.significand = x.significand;
  const int field = x.biasedExponent();
  const bool hasIntegerBit = (x.significand & integerBit) != 0;
  if (field == maximumExponentField) {
    if (!hasIntegerBit)
      operand.kind = Kind::unsupported;
    else if ((x.significand << 1) == 0)
      operand.kind = Kind::infinity;
    else if (x.significand & quietBit)
      operand.kind = Kind::quietNaN;
    else
      operand.kind = Kind::signallingNaN;
  } else if (field == 0) {
    if (x.significand != 0) {
      operand.kind = Kind::finite;
      operand.denormal = true;
      operand.scale = 1 - exponentBias - 63;
    }
  } else if (!hasIntegerBit) {
    operand.kind = Kind::unsupported;
  } else {
    operand.kind = Kind::finite;
    operand.scale = field - exponentBias - 63;
  }
  return operand;
}

ExtendedReal signedZero(bool negative) {
  return {0, static_cast<std::uint16_t>(negative ? extendedSignBit : 0)};
}

ExtendedReal infinity(bool negative) {
  return {integerBit,
          static_cast<std::uint16_t>((negative ? extendedSignBit : 0) | maximumExponentField)};
}

ExtendedReal quieted(ExtendedReal nan) {
  nan.significand |= quietBit;
  return nan;
}

// ---------------------------------------------------------------- rounding

enum class Rounding : std::uint8_t { nearestEven, down, up, towardZero };

Rounding roundingOf(std::uint16_t controlWord) {
  return static_cast<Rounding>((controlWord & ControlWordField::roundingMask) >> 10);
}

struct Rounded {
  Wide magnitude;
  bool inexact;
};

// magnitude / 2^shift rounded to an integer; the sign decides the direction
// of rounding down and up. A shift of 0 or less is exact (the caller keeps
// the result within 128 bits).
Rounded roundRight(Wide magnitude, int shift, bool negative, Rounding mode) {
  if (shift <= 0) return {magnitude << -shift, false};
  const Wide kept = shift >= 128 ? 0 : magnitude >> shift;
  const Wide lost = shift >= 128 ? magnitude : magnitude & ((Wide{1} << shift) - 1);
  // The lost part against half a unit of the kept one: -1 below, 0 at, 1 above.
  int versusHalf = -1;
  if (shift <= 128) {
    const Wide half = Wide{1} << (shift - 1);
    versusHalf = lost < half ? -1 : lost == half ? 0 : 1;
  }
  const bool inexact = lost != 0;
  bool increment = false;
  switch (mode) {
    case Rounding::nearestEven:
      increment = versusHalf > 0 || (versusHalf == 0 && (kept & 1) != 0);
      break;
    case Rounding::down: increment = inexact && negative; break;
    case Rounding::up: increment = inexact && !negative; break;
    case Rounding::towardZero: break;
  }
  return {kept + (increment ? 1 : 0), inexact};
}

// A binary destination: significand digits (leading bit included) and the
// exponent range of its normal numbers; the bias equals maximumExponent.
struct BinaryFormat {
  int digits;
  int minimumExponent;
  int maximumExponent;
};

constexpr BinaryFormat extendedFormat{64, 1 - exponentBias, exponentBias};
constexpr BinaryFormat singleFormat{24, -126, 127};

// A rounded result in a destination's fields: the biased exponent (0 for
// zeros and denormals, all ones for infinities) and the significand with its
// leading bit.
struct Packed {
  bool negative;
  int exponentField;
  std::uint64_t significand;
};

// magnitude * 2^scale (magnitude != 0) rounded once to the format under the
// mode, with the flags the rounding raises added to flags. Underflow is
// raised for a tiny result only when it is also inexact (masked underflow).
Packed roundAndPack(bool negative, Wide magnitude, int scale, const BinaryFormat& format,
                    Rounding mode, std::uint16_t& flags) {
  const int leadingExponent = scale + 127 - leadingZeros(magnitude);
  const int quantum = std::max(leadingExponent, format.minimumExponent) - (format.digits - 1);
  Rounded rounded = roundRight(magnitude, quantum - scale, negative, mode);
  int resultQuantum = quantum;
  if (rounded.magnitude >> format.digits) {  // carried out to 2^digits
    rounded.magnitude >>= 1;
    ++resultQuantum;
  }
  if (rounded.inexact) flags |= ArithmeticFlag::precision;

  const bool normal = (rounded.magnitude >> (format.digits - 1)) != 0;
  const int resultExponent = resultQuantum + format.digits - 1;
  const int bias = format.maximumExponent;
  if (normal && resultExponent > format.maximumExponent) {
    flags |= ArithmeticFlag::overflow | ArithmeticFlag::precision;
    const bool toInfinity = mode == Rounding::nearestEven || (mode == Rounding::up && !negative) ||
                            (mode == Rounding::down && negative);
    if (toInfinity) return {negative, 2 * bias + 1, std::uint64_t{1} << (format.digits - 1)};
    const auto largest = static_cast<std::uint64_t>((Wide{1} << format.digits) - 1);
    return {negative, 2 * bias, largest};
  }
  // Tiny: below the smallest normal even after rounding to the format's
  // digits with the exponent unbounded; that rounding differs from the one
  // made only when the leading bit lies just below the smallest normal.
  if (rounded.inexact && leadingExponent < format.minimumExponent) {
    const bool reachesNormal =
        leadingExponent == format.minimumExponent - 1 &&
        (roundRight(magnitude, quantum - 1 - scale, negative, mode).magnitude >> format.digits) !=
            0;
    if (!reachesNormal) flags |= ArithmeticFlag::underflow;
  }
  const int field = normal ? resultExponent + bias : 0;
  return {negative, field, static_cast<std::uint64_t>(rounded.magnitude)};
}

ExtendedReal toExtended(const Packed& packed) {
  return {packed.significand, static_cast<std::uint16_t>((packed.negative ? extendedSignBit : 0) |
                                                         packed.exponentField)};
}

std::uint32_t toSingleBits(const Packed& packed) {
  return (packed.negative ? 0x80000000u : 0u) |
         (static_cast<std::uint32_t>(packed.exponentField) << 23) |
         (static_cast<std::uint32_t>(packed.significand) & 0x7FFFFF);
}

// ---------------------------------------------------------------- the model

class SoftwareExtended final : public ExtendedModel {
 public:
  void setControlWord(std::uint16_t word) override { word_ = word; }
  std::uint16_t controlWord() const override { return word_; }
  std::uint16_t exceptionFlags() const override { return flags_; }
  void clearExceptions() override { flags_ = 0; }

  ExtendedReal loadSingle(SingleReal value) override;
  ExtendedReal loadInteger(std::int64_t value) override;
  ExtendedReal add(ExtendedReal a, ExtendedReal b) override { return sum(a, b, false); }
  ExtendedReal subtract(ExtendedReal a, ExtendedReal b) override { return sum(a, b, true); }
  ExtendedReal multiply(ExtendedReal a, ExtendedReal b) override;
  ExtendedReal divide(ExtendedReal a, ExtendedReal b) override;
  // The encodings are made as the unit makes them, without the rounding
  // that loadInteger goes through (an int64 needs none).
  ExtendedReal divideIntegers(std::int64_t a, std::int64_t b) override {
    return divide(ordinaryValues::extendedOfInteger(a), ordinaryValues::extendedOfInteger(b));
  }
  ExtendedReal roundToInteger(ExtendedReal a) override;
  RealOrder compare(ExtendedReal a, ExtendedReal b) override;
  SingleReal storeSingle(ExtendedReal a) override;
  PackedDecimal storePackedDecimal(ExtendedReal a) override;

 private:
  Rounding rounding() const { return roundingOf(word_); }
  ExtendedReal pack(bool negative, Wide magnitude, int scale) {
    return toExtended(roundAndPack(negative, magnitude, scale, extendedFormat, rounding(), flags_));
  }
  ExtendedReal invalidOperation() {
    flags_ |= ArithmeticFlag::invalid;
    return indefinite;
  }
  // The result of a two-operand arithmetic operation when an operand is
  // unsupported or a NaN; nothing when both are numbers.
  bool specialOperands(ExtendedReal a, const Operand& x, ExtendedReal b, const Operand& y,
                       ExtendedReal& result);
  ExtendedReal sum(ExtendedReal a, ExtendedReal b, bool subtraction);

  std::uint16_t word_ = initialControlWord;
  std::uint16_t flags_ = 0;
};

bool SoftwareExtended::specialOperands(ExtendedReal a, const Operand& x, ExtendedReal b,
                                       const Operand& y, ExtendedReal& result) {
  if (x.kind == Kind::unsupported || y.kind == Kind::unsupported) {
    result = invalidOperation();
    return true;
  }
  if (!x.isNaN() && !y.isNaN()) return false;
  if (x.kind == Kind::signallingNaN || y.kind == Kind::signallingNaN)
    flags_ |= ArithmeticFlag::invalid;
  // A quiet NaN wins over a signalling one; of two NaNs of one kind the one
  // with the larger significand, and of two that differ only in sign the
  // positive one.
  if (x.kind == y.kind) {
    const bool takeA = a.significand != b.significand ? a.significand > b.significand : !x.negative;
    result = quieted(takeA ? a : b);
  } else if (x.kind == Kind::quietNaN || !y.isNaN()) {
    result = quieted(a);
  } else {
    result = quieted(b);
  }
  return true;
}

ExtendedReal SoftwareExtended::sum(ExtendedReal a, ExtendedReal b, bool subtraction) {
  Operand x = unpack(a);
  Operand y = unpack(b);
  ExtendedReal result;
  if (specialOperands(a, x, b, y, result)) return result;
  if (subtraction) y.negative = !y.negative;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::infinity && y.kind == Kind::infinity && x.negative != y.negative) {
      return invalidOperation();
    }
    if (x.denormal || y.denormal) flags_ |= ArithmeticFlag::denormal;
    return infinity(x.kind == Kind::infinity ? x.negative : y.negative);
  }
  if (x.denormal || y.denormal) flags_ |= ArithmeticFlag::denormal;
  const bool exactZeroNegative = rounding() == Rounding::down;
  if (x.kind == Kind::zero && y.kind == Kind::zero) {
    return signedZero(x.negative == y.negative ? x.negative : exactZeroNegative);
  }
  if (x.kind == Kind::zero) return pack(y.negative, y.significand, y.scale);
  if (y.kind == Kind::zero) return pack(x.negative, x.significand, x.scale);

  // Both significands with their leading bit at bit 126, the smaller operand
  // shifted right to the larger one's scale, the shifted-out bits sticky.
  const int xLeading = x.scale + 63 - std::countl_zero(x.significand);
  const int yLeading = y.scale + 63 - std::countl_zero(y.significand);
  if (xLeading < yLeading) std::swap(x, y);
  const int leading = std::max(xLeading, yLeading);
  const Wide larger = Wide{x.significand} << (63 + std::countl_zero(x.significand));
  const Wide smaller = shiftRightJam(Wide{y.significand} << (63 + std::countl_zero(y.significand)),
                                     leading - std::min(xLeading, yLeading));
  const int scale = leading - 126;
  if (x.negative == y.negative) return pack(x.negative, larger + smaller, scale);
  if (larger == smaller) return signedZero(exactZeroNegative);
  if (larger > smaller) return pack(x.negative, larger - smaller, scale);
  return pack(y.negative, smaller - larger, scale);
}

ExtendedReal SoftwareExtended::multiply(ExtendedReal a, ExtendedReal b) {
  const Operand x = unpack(a);
  const Operand y = unpack(b);
  ExtendedReal result;
  if (specialOperands(a, x, b, y, result)) return result;
  const bool negative = x.negative != y.negative;
  if ((x.kind == Kind::infinity && y.kind == Kind::zero) ||
      (x.kind == Kind::zero && y.kind == Kind::infinity)) {
    return invalidOperation();
  }
  if (x.denormal || y.denormal) flags_ |= ArithmeticFlag::denormal;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) return infinity(negative);
  if (x.kind == Kind::zero || y.kind == Kind::zero) return signedZero(negative);
  return pack(negative, Wide{x.significand} * y.significand, x.scale + y.scale);
}

ExtendedReal SoftwareExtended::divide(ExtendedReal a, ExtendedReal b) {
  Operand x = unpack(a);
  Operand y = unpack(b);
  ExtendedReal result;
  if (specialOperands(a, x, b, y, result)) return result;
  const bool negative = x.negative != y.negative;
  if ((x.kind == Kind::infinity && y.kind == Kind::infinity) ||
      (x.kind == Kind::zero && y.kind == Kind::zero)) {
    return invalidOperation();
  }
  // Zero divide takes precedence over a denormal dividend.
  if (y.kind == Kind::zero && x.kind == Kind::finite) {
    flags_ |= ArithmeticFlag::zeroDivide;
    return infinity(negative);
  }
  if (x.denormal || y.denormal) flags_ |= ArithmeticFlag::denormal;
  if (x.kind == Kind::infinity) return infinity(negative);
  if (y.kind == Kind::infinity || x.kind == Kind::zero) return signedZero(negative);
  // Normalised significands in [2^63, 2^64); a 64-bit quotient digit with its
  // leading bit at bit 63, then in place of the next digit only what rounding
  // reads of it: its leading bit (the remainder against half the divisor) and
  // whether anything is left below it. Every rounding of the 128-bit value
  // cuts at bit 64 or above, so it comes out as from the exact quotient.
  const int xShift = std::countl_zero(x.significand);
  const int yShift = std::countl_zero(y.significand);
  const std::uint64_t dividend = x.significand << xShift;
  const std::uint64_t divisor = y.significand << yShift;
  const int extra = dividend >= divisor ? 63 : 64;
  // dividend x 2^extra: its upper word stays below the divisor either way.
  std::uint64_t remainder = 0;
  const std::uint64_t first =  // [2^63, 2^64)
      extra == 64 ? divideWide(dividend, 0, divisor, remainder)
                  : divideWide(dividend >> 1, dividend << 63, divisor, remainder);
  const bool half = remainder >= divisor - remainder;  // 2 x remainder >= divisor
  const bool below = remainder != 0 && remainder != divisor - remainder;
  const Wide quotient = (Wide{first} << 64) | (Wide{half} << 63) | (below ? 1 : 0);
  return pack(negative, quotient, (x.scale - xShift) - (y.scale - yShift) - extra - 64);
}

ExtendedReal SoftwareExtended::loadSingle(SingleReal value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) {
    if (fraction == 0) return infinity(negative);
    if ((fraction & 0x400000) == 0) flags_ |= ArithmeticFlag::invalid;
    const ExtendedReal nan{
        integerBit | (std::uint64_t{fraction} << 40),
        static_cast<std::uint16_t>((negative ? extendedSignBit : 0) | maximumExponentField)};
    return quieted(nan);
  }
  if (field == 0) {
    if (fraction == 0) return signedZero(negative);
    flags_ |= ArithmeticFlag::denormal;
    return pack(negative, fraction, -149);
  }
  return pack(negative, fraction | 0x800000, field - 127 - 23);
}

ExtendedReal SoftwareExtended::loadInteger(std::int64_t value) {
  if (value == 0) return signedZero(false);
  const auto bits = static_cast<std::uint64_t>(value);
  return pack(value < 0, value < 0 ? ~bits + 1 : bits, 0);
}

ExtendedReal SoftwareExtended::roundToInteger(ExtendedReal a) {
  const Operand x = unpack(a);
  switch (x.kind) {
    case Kind::unsupported: return invalidOperation();
    case Kind::signallingNaN: flags_ |= ArithmeticFlag::invalid; return quieted(a);
    case Kind::quietNaN:
    case Kind::infinity:
    case Kind::zero: return a;
    case Kind::finite: break;
  }
  if (x.denormal) flags_ |= ArithmeticFlag::denormal;
  if (x.scale >= 0) return a;
  const Rounded rounded = roundRight(x.significand, -x.scale, x.negative, rounding());
  if (rounded.inexact) flags_ |= ArithmeticFlag::precision;
  if (rounded.magnitude == 0) return signedZero(x.negative);
  return pack(x.negative, rounded.magnitude, 0);
}

RealOrder SoftwareExtended::compare(ExtendedReal a, ExtendedReal b) {
  const Operand x = unpack(a);
  const Operand y = unpack(b);
  if (x.kind == Kind::unsupported || y.kind == Kind::unsupported || x.isNaN() || y.isNaN()) {
    flags_ |= ArithmeticFlag::invalid;
    return RealOrder::unordered;
  }
  if (x.denormal || y.denormal) flags_ |= ArithmeticFlag::denormal;
  // Signed magnitudes on one scale: zeros of both signs equal, infinities
  // beyond every finite value.
  const auto magnitudeRank = [](const Operand& operand) -> std::pair<int, std::uint64_t> {
    if (operand.kind == Kind::zero) return {-1 << 30, 0};
    if (operand.kind == Kind::infinity) return {1 << 30, 0};
    const int shift = std::countl_zero(operand.significand);
    return {operand.scale - shift, operand.significand << shift};
  };
  const bool xNegative = x.kind != Kind::zero && x.negative;
  const bool yNegative = y.kind != Kind::zero && y.negative;
  if (xNegative != yNegative) return xNegative ? RealOrder::less : RealOrder::greater;
  const auto xRank = magnitudeRank(x);
  const auto yRank = magnitudeRank(y);
  if (xRank == yRank) return RealOrder::equal;
  return (xRank > yRank) != xNegative ? RealOrder::greater : RealOrder::less;
}

SingleReal SoftwareExtended::storeSingle(ExtendedReal a) {
  const Operand x = unpack(a);
  const std::uint32_t sign = x.negative ? 0x80000000u : 0u;
  std::uint32_t bits = 0;
  switch (x.kind) {
    case Kind::unsupported:
      flags_ |= ArithmeticFlag::invalid;
      bits = 0xFFC00000;
      break;
    case Kind::signallingNaN: flags_ |= ArithmeticFlag::invalid; [[fallthrough]];
    case Kind::quietNaN:
      bits = sign | 0x7FC00000 | static_cast<std::uint32_t>((x.significand >> 40) & 0x7FFFFF);
      break;
    case Kind::infinity: bits = sign | 0x7F800000; break;
    case Kind::zero: bits = sign; break;
    case Kind::finite:
      bits = toSingleBits(
          roundAndPack(x.negative, x.significand, x.scale, singleFormat, rounding(), flags_));
      break;
  }
  return std::bit_cast<SingleReal>(bits);
}

PackedDecimal SoftwareExtended::storePackedDecimal(ExtendedReal a) {
  constexpr PackedDecimal packedIndefinite{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF};
  const Operand x = unpack(a);
  PackedDecimal result{};
  if (x.kind == Kind::zero) {
    result[9] = x.negative ? 0x80 : 0;
    return result;
  }
  if (x.kind != Kind::finite || x.scale >= 0) {
    flags_ |= ArithmeticFlag::invalid;
    return packedIndefinite;
  }
  const Rounded rounded = roundRight(x.significand, -x.scale, x.negative, rounding());
  if (rounded.magnitude >= packedDecimalLimit) {
    flags_ |= ArithmeticFlag::invalid;
    return packedIndefinite;
  }
  if (rounded.inexact) flags_ |= ArithmeticFlag::precision;
  auto digits = static_cast<std::uint64_t>(rounded.magnitude);
  for (std::size_t index = 0; index < 9; ++index) {
    result[index] = static_cast<std::uint8_t>(digits % 10 | (digits / 10 % 10) << 4);
    digits /= 100;
  }
  result[9] = x.negative ? 0x80 : 0;
  return result;
}

}  // namespace

std::unique_ptr<ExtendedModel> makeSoftwareExtended() {
  return std::make_unique<SoftwareExtended>();
}

}  // namespace daycount
