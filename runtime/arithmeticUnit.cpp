#include "runtime/arithmeticUnit.h"

#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "runtime/runtimeErrors.h"

namespace daycount {

namespace {

constexpr std::uint16_t faultFlags =
    ArithmeticFlag::invalid | ArithmeticFlag::zeroDivide | ArithmeticFlag::overflow;

// The fault handler's table: the first matching row gives the code.
RuntimeErrorCode faultCode(std::uint16_t flags, InstructionKind kind) {
  if (flags & ArithmeticFlag::invalid) {
    switch (kind) {
      case InstructionKind::integerStore: return overflowError;
      case InstructionKind::loadStore: return invalidOperationError;
      case InstructionKind::division: return divisionByZeroError;
      case InstructionKind::arithmetic: return invalidOperationError;
    }
  }
  if (flags & ArithmeticFlag::zeroDivide) return divisionByZeroError;
  return overflowError;
}

// ---- ordinary values ----------------------------------------------------------

constexpr int bias = extendedExponentBias;
constexpr std::uint64_t integerBit = extendedIntegerBit;

// Magnitudes below 2^4096: sums and products of two stay below 2^8194, far
// inside the range (2^16384), and nonzero ones above 2^-8194, far above the
// denormals; no NaN, infinity or unsupported encoding among them. So add,
// subtract, multiply, compare and rounding raise no fault on two of them, nor
// a division by a nonzero one.
constexpr int ordinaryRange = 4096;

bool isZero(ExtendedReal x) { return x.biasedExponent() == 0 && x.significand == 0; }

bool ordinary(ExtendedReal x) {
  const int e = x.biasedExponent();
  if (e == 0) return x.significand == 0;
  return (x.significand & integerBit) != 0 && e >= bias - ordinaryRange && e < bias + ordinaryRange;
}

// An ordinary value with no fraction bits: a zero or a normal number from 1 up
// whose significand ends in zeros below the point.
bool integral(ExtendedReal x) {
  if (isZero(x)) return true;
  const int e = x.biasedExponent() - bias;  // ordinary: (-4096, 4096)
  if (e < 0) return false;
  return e >= 63 || (x.significand << (e + 1)) == 0;
}

// An ordinary value with no fraction bits below 2^62 in magnitude, as a
// signed integer (a zero of either sign is 0). Sums, differences, products
// that fit 64 bits and quotients without remainder of two such values are
// exact integers: rounding changes nothing and no flag is raised.
bool smallInteger(ExtendedReal x, std::int64_t& value) {
  if (isZero(x)) {
    value = 0;
    return true;
  }
  const int e = x.biasedExponent() - bias;
  if (e < 0 || e > 61 || (x.significand & integerBit) == 0) return false;
  const int shift = 63 - e;                                // [2, 63]
  if ((x.significand << (64 - shift)) != 0) return false;  // bits below the point
  const auto magnitude = static_cast<std::int64_t>(x.significand >> shift);
  value = x.negative() ? -magnitude : magnitude;
  return true;
}

// An integer in the working format, exactly (|value| <= 2^63 has 64 bits).
ExtendedReal extendedOfInteger(std::int64_t value) {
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
ExtendedReal signedZeroOf(ExtendedReal a, ExtendedReal b) {
  ExtendedReal zero;
  zero.signExponent =
      static_cast<std::uint16_t>((a.signExponent ^ b.signExponent) & extendedSignBit);
  return zero;
}

// Binary32 below 2^127 in magnitude: a store can round it to 2^127 at most,
// which binary32 holds, so it cannot overflow.
constexpr int singleStoreSafeExponent = bias + 127;
// Integers below 10^18 (< 2^60) are what the packed decimal store holds.
constexpr int packedLargestExponent = bias + 59;
static_assert(packedDecimalLimit < std::uint64_t{1} << 60);

// The zero or normal binary32 value that holds x exactly, if there is one:
// its exponent within the binary32 normal range, no significand bit below
// the 24 that binary32 keeps.
std::optional<SingleReal> exactSingle(ExtendedReal x) {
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

// Eight decimal digits (below 10^8) as four packed pairs, the lowest pair in
// the lowest byte. The digits are split side by side in lanes of one word
// (two of 32 bits, then four of 16), each division by 100 or 10 a multiply
// by its reciprocal that is exact for the lane's range, so no digit costs a
// division of its own.
std::uint32_t packedPairs(std::uint32_t below1e8) {
  std::uint64_t lanes = std::uint64_t{below1e8 / 10000} << 32 | below1e8 % 10000;
  // Lanes below 10^4: x / 100 == x * 5243 >> 19, and the product stays below 2^26.
  const std::uint64_t hundreds = (lanes * 5243 >> 19) & 0x0000007F0000007F;
  lanes = (lanes - hundreds * 100) | hundreds << 16;
  // Lanes below 100: x / 10 == x * 103 >> 10, and the product stays below 2^14.
  const std::uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000F;
  lanes += tens * 6;  // x + 6 (x / 10) is the pair's byte, tens high and ones low
  lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFF;
  return static_cast<std::uint32_t>(lanes | lanes >> 16);
}

// An integer below 10^18 as the packed decimal store gives it: two digits a
// byte, least significant first, the sign in bit 7 of byte 9; put together
// as bytes 0 to 7 and bytes 8 and 9.
PackedDecimal packedOfInteger(std::uint64_t digits, bool negative) {
  constexpr std::uint64_t eightDigits = 100000000;
  const std::uint64_t upper = digits / eightDigits;  // below 10^10
  const std::uint64_t low =
      std::uint64_t{packedPairs(static_cast<std::uint32_t>(upper % eightDigits))} << 32 |
      packedPairs(static_cast<std::uint32_t>(digits % eightDigits));
  const auto top = static_cast<std::uint16_t>(upper / eightDigits);  // below 100
  const auto high = static_cast<std::uint16_t>((top + 6 * (top / 10)) | (negative ? 0x8000 : 0));
  PackedDecimal result;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(result.data(), &low, 8);
    std::memcpy(result.data() + 8, &high, 2);
  } else {
    for (int index = 0; index < 8; ++index) {
      result[index] = static_cast<std::uint8_t>(low >> (8 * index));
    }
    result[8] = static_cast<std::uint8_t>(high & 0xFF);
    result[9] = static_cast<std::uint8_t>(high >> 8);
  }
  return result;
}

// The ordering of two ordinary values: zeros equal whatever their signs,
// otherwise the sign, then exponent and significand as one magnitude.
RealOrder ordinaryOrder(ExtendedReal a, ExtendedReal b) {
  const bool aZero = isZero(a);
  const bool bZero = isZero(b);
  if (aZero && bZero) return RealOrder::equal;
  const bool aNegative = !aZero && a.negative();
  const bool bNegative = !bZero && b.negative();
  if (aNegative != bNegative) return aNegative ? RealOrder::less : RealOrder::greater;
  const auto magnitude = [](ExtendedReal x, bool zero) {
    return zero ? std::pair<int, std::uint64_t>{-1, 0}
                : std::pair<int, std::uint64_t>{x.biasedExponent(), x.significand};
  };
  const auto aMagnitude = magnitude(a, aZero);
  const auto bMagnitude = magnitude(b, bZero);
  if (aMagnitude == bMagnitude) return RealOrder::equal;
  return (aMagnitude > bMagnitude) != aNegative ? RealOrder::greater : RealOrder::less;
}

}  // namespace

void ArithmeticUnit::prepareControlWords(std::uint16_t reservedBits) {
  ControlWords& words = work_.controlWords;
  words.defaultWord = programControlWord(ControlWordField::roundNearest, reservedBits);
  words.floorWord = programControlWord(ControlWordField::roundDown, reservedBits);
}

void ArithmeticUnit::resetArithmetic() {
  model_.clearExceptions();
  model_.setControlWord(work_.controlWords.defaultWord);
  faultFlagsClear_ = true;
}

void ArithmeticUnit::readFaults(InstructionKind kind) {
  const std::uint16_t raised = model_.exceptionFlags() & faultFlags;
  faultFlagsClear_ = raised == 0;
  const std::uint16_t unmasked = raised & ~model_.controlWord();
  if (unmasked == 0) return;
  if (work_.pendingArithmeticError == noRuntimeError)
    work_.pendingArithmeticError = faultCode(unmasked, kind);
  resetArithmetic();
}

ExtendedReal ArithmeticUnit::load(SingleReal variable) {
  const auto bits = std::bit_cast<std::uint32_t>(variable);
  const std::uint32_t field = bits >> 23 & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const auto sign = static_cast<std::uint16_t>(bits >> 31 << 15);
  ExtendedReal result;
  if (field == 0 && fraction == 0) {
    result = {0, sign};
  } else if (field != 0 && field != 0xFF) {
    result = {integerBit | std::uint64_t{fraction} << 40,
              static_cast<std::uint16_t>(sign | (field - 127 + bias))};
  } else {
    // Denormals, infinities and NaNs: the model raises what they raise.
    result = model_.loadSingle(variable);
    noteFaults(InstructionKind::loadStore, false);
    return result;
  }
  noteFaults(InstructionKind::loadStore, true);
  return result;
}

ExtendedReal ArithmeticUnit::constant(std::int64_t value) {
  noteFaults(InstructionKind::loadStore, true);
  return extendedOfInteger(value);
}

ExtendedReal ArithmeticUnit::add(ExtendedReal a, ExtendedReal b) {
  std::int64_t x = 0;
  std::int64_t y = 0;
  if (smallInteger(a, x) && smallInteger(b, y) && x + y != 0) {
    noteFaults(InstructionKind::arithmetic, true);
    return extendedOfInteger(x + y);
  }
  const ExtendedReal result = model_.add(a, b);
  noteFaults(InstructionKind::arithmetic, ordinary(a) && ordinary(b));
  return result;
}

ExtendedReal ArithmeticUnit::subtract(ExtendedReal a, ExtendedReal b) {
  std::int64_t x = 0;
  std::int64_t y = 0;
  if (smallInteger(a, x) && smallInteger(b, y) && x - y != 0) {
    noteFaults(InstructionKind::arithmetic, true);
    return extendedOfInteger(x - y);
  }
  const ExtendedReal result = model_.subtract(a, b);
  noteFaults(InstructionKind::arithmetic, ordinary(a) && ordinary(b));
  return result;
}

ExtendedReal ArithmeticUnit::multiply(ExtendedReal a, ExtendedReal b) {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t product = 0;
  if (smallInteger(a, x) && smallInteger(b, y) && !__builtin_mul_overflow(x, y, &product)) {
    noteFaults(InstructionKind::arithmetic, true);
    return product == 0 ? signedZeroOf(a, b) : extendedOfInteger(product);
  }
  const ExtendedReal result = model_.multiply(a, b);
  noteFaults(InstructionKind::arithmetic, ordinary(a) && ordinary(b));
  return result;
}

ExtendedReal ArithmeticUnit::divide(ExtendedReal a, ExtendedReal b) {
  std::int64_t x = 0;
  std::int64_t y = 0;
  if (smallInteger(a, x) && smallInteger(b, y) && y != 0 && x % y == 0) {
    noteFaults(InstructionKind::division, true);
    return x == 0 ? signedZeroOf(a, b) : extendedOfInteger(x / y);
  }
  const ExtendedReal result = model_.divide(a, b);
  noteFaults(InstructionKind::division, ordinary(a) && ordinary(b) && !isZero(b));
  return result;
}

ExtendedReal ArithmeticUnit::negate(ExtendedReal a) { return model_.negate(a); }

ExtendedReal ArithmeticUnit::absolute(ExtendedReal a) { return model_.absolute(a); }

ExtendedReal ArithmeticUnit::roundToInteger(ExtendedReal a) {
  const bool isOrdinary = ordinary(a);
  const ExtendedReal result = isOrdinary && integral(a) ? a : model_.roundToInteger(a);
  noteFaults(InstructionKind::loadStore, isOrdinary);
  return result;
}

RealOrder ArithmeticUnit::compare(ExtendedReal a, ExtendedReal b) {
  if (ordinary(a) && ordinary(b)) {
    const RealOrder result = ordinaryOrder(a, b);
    noteFaults(InstructionKind::arithmetic, true);
    return result;
  }
  const RealOrder result = model_.compare(a, b);
  noteFaults(InstructionKind::arithmetic, false);
  return result;
}

ExtendedReal ArithmeticUnit::intFloor(ExtendedReal a) {
  if (ordinary(a) && integral(a)) {
    // Rounding changes nothing, so of the two control words only the last one counts.
    model_.setControlWord(work_.controlWords.defaultWord);
    noteFaults(InstructionKind::loadStore, true);
    return a;
  }
  model_.setControlWord(work_.controlWords.floorWord);
  const ExtendedReal result = roundToInteger(a);
  model_.setControlWord(work_.controlWords.defaultWord);
  return result;
}

SingleReal ArithmeticUnit::store(ExtendedReal a) {
  if (const std::optional<SingleReal> exact = exactSingle(a)) {
    noteFaults(InstructionKind::loadStore, true);
    return *exact;
  }
  const SingleReal result = model_.storeSingle(a);
  noteFaults(InstructionKind::loadStore,
             ordinary(a) && a.biasedExponent() < singleStoreSafeExponent);
  return result;
}

PackedDecimal ArithmeticUnit::storePackedDecimal(ExtendedReal a) {
  if (ordinary(a) && integral(a) && a.biasedExponent() <= packedLargestExponent) {
    const std::uint64_t digits =
        isZero(a) ? 0 : a.significand >> (63 - (a.biasedExponent() - bias));
    if (digits < packedDecimalLimit) {
      noteFaults(InstructionKind::loadStore, true);
      return packedOfInteger(digits, a.negative());
    }
  }
  const PackedDecimal result = model_.storePackedDecimal(a);
  noteFaults(InstructionKind::loadStore, false);
  return result;
}

RealOrder ArithmeticUnit::compareReals(ExtendedReal top, SingleReal variable) {
  return compare(top, load(variable));
}

void ArithmeticUnit::checkArithmetic() {
  if (work_.pendingArithmeticError != noRuntimeError) errors_.raiseError(pendingArithmeticFault);
}

}  // namespace daycount
