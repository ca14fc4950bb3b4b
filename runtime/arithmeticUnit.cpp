#include "runtime/arithmeticUnit.h"

#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "runtime/runtimeErrors.h"

namespace daycount {

namespace {

using namespace ordinaryValues;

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

// Binary32 below 2^127 in magnitude: a store can round it to 2^127 at most,
// which binary32 holds, so it cannot overflow.
constexpr int singleStoreSafeExponent = bias + 127;
// Integers below 10^18 are what the packed decimal store holds: small
// integers (below 2^62), as smallInteger finds them.
static_assert(packedDecimalLimit < std::uint64_t{1} << 62);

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
  if (faultFlagsClear_) return;  // nothing raised is nothing unmasked
  const std::uint16_t unmasked = raised & ~model_.controlWord();
  if (unmasked == 0) return;
  if (work_.pendingArithmeticError == noRuntimeError)
    work_.pendingArithmeticError = faultCode(unmasked, kind);
  resetArithmetic();
}

// A model case's result, once noteFaults has seen to it. A read of the flags
// is a call of its own that hands the result back, so that the case keeps
// nothing of the model's result across it.
template <class Result>
Result ArithmeticUnit::noted(Result result, InstructionKind kind, bool cannotFault) {
  if (readFindsNothing(cannotFault)) [[likely]]
    return result;
  return readFaultsPassing(result, kind);
}

template <class Result>
Result ArithmeticUnit::readFaultsPassing(Result result, InstructionKind kind) {
  readFaults(kind);
  return result;
}

ExtendedFields ArithmeticUnit::loadOnModel(SingleReal variable) {
  return noted(model_.loadSingle(variable), InstructionKind::loadStore, false);
}

ExtendedFields ArithmeticUnit::loadIntegerOnModel(std::int64_t value) {
  return noted(model_.loadInteger(value), InstructionKind::loadStore, true);
}

// An operation of two values on the model. Two ordinary values cannot
// fault, nor a division of them by a nonzero one; the case judges that
// before the model's call, so its operands need not be kept across the call.
template <ArithmeticUnit::PairOperation operation>
ExtendedFields ArithmeticUnit::pairOnModel(ExtendedFields aFields, ExtendedFields bFields,
                                           InstructionKind kind) {
  const ExtendedReal a = aFields.extended();
  const ExtendedReal b = bFields.extended();
  const bool cannotFault =
      ordinary(a) && ordinary(b) && (kind != InstructionKind::division || !isZero(b));
  return noted((model_.*operation)(a, b), kind, cannotFault);
}

ExtendedFields ArithmeticUnit::addOnModel(ExtendedFields a, ExtendedFields b) {
  return pairOnModel<&ExtendedModel::add>(a, b, InstructionKind::arithmetic);
}

ExtendedFields ArithmeticUnit::subtractOnModel(ExtendedFields a, ExtendedFields b) {
  return pairOnModel<&ExtendedModel::subtract>(a, b, InstructionKind::arithmetic);
}

ExtendedFields ArithmeticUnit::multiplyOnModel(ExtendedFields a, ExtendedFields b) {
  return pairOnModel<&ExtendedModel::multiply>(a, b, InstructionKind::arithmetic);
}

ExtendedFields ArithmeticUnit::divideOnModel(ExtendedFields a, ExtendedFields b) {
  return pairOnModel<&ExtendedModel::divide>(a, b, InstructionKind::division);
}

ExtendedFields ArithmeticUnit::divideIntegersOnModel(std::int64_t a, std::int64_t b) {
  return noted(model_.divideIntegers(a, b), InstructionKind::division, true);
}

ExtendedFields ArithmeticUnit::roundOnModel(ExtendedFields aFields, bool isOrdinary) {
  const ExtendedReal a = aFields.extended();
  return noted(model_.roundToInteger(a), InstructionKind::loadStore, isOrdinary);
}

RealOrder ArithmeticUnit::compare(ExtendedFields aFields, ExtendedFields bFields) {
  const ExtendedReal a = aFields.extended();
  const ExtendedReal b = bFields.extended();
  if constexpr (fastPaths) {
    if (ordinary(a) && ordinary(b)) {
      const RealOrder result = ordinaryOrder(a, b);
      noteFaults(InstructionKind::arithmetic, true);
      return result;
    }
  }
  const RealOrder result = model_.compare(a, b);
  noteFaults(InstructionKind::arithmetic, false);
  return result;
}

ExtendedReal ArithmeticUnit::intFloor(ExtendedReal a) {
  if constexpr (fastPaths) {
    if (ordinary(a) && integral(a)) {
      // Rounding changes nothing, so of the two control words only the last one counts.
      model_.setControlWord(work_.controlWords.defaultWord);
      noteFaults(InstructionKind::loadStore, true);
      return a;
    }
  }
  // The fault masks of the two words are the same, so the flags may be read
  // once the default word is back.
  const bool isOrdinary = ordinary(a);
  return noted(
      model_.roundToIntegerUnder(a, work_.controlWords.floorWord, work_.controlWords.defaultWord),
      InstructionKind::loadStore, isOrdinary);
}

SingleReal ArithmeticUnit::storeOnModel(ExtendedFields aFields) {
  const ExtendedReal a = aFields.extended();
  const bool cannotFault = ordinary(a) && a.biasedExponent() < singleStoreSafeExponent;
  return noted(model_.storeSingle(a), InstructionKind::loadStore, cannotFault);
}

PackedDecimal ArithmeticUnit::storePackedDecimal(ExtendedFields aFields) {
  const ExtendedReal a = aFields.extended();
  if constexpr (fastPaths) {
    std::int64_t integer = 0;
    if (smallInteger(a, integer)) {
      const auto digits = static_cast<std::uint64_t>(integer < 0 ? -integer : integer);
      if (digits < packedDecimalLimit) {
        noteFaults(InstructionKind::loadStore, true);
        return packedOfInteger(digits, a.negative());
      }
    }
  }
  const PackedDecimal result = model_.storePackedDecimal(a);
  noteFaults(InstructionKind::loadStore, false);
  return result;
}

// Two small integers, zeros among them, are ordered as integers: the load
// and the comparison of such values raise nothing, so each is only noted.
// Any other pair is loaded and compared as the model does.
RealOrder ArithmeticUnit::compareReals(ExtendedReal top, SingleReal variable) {
  if constexpr (fastPaths) {
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (smallInteger(top, a) && smallInteger(variable, b)) [[likely]] {
      const RealOrder order =
          a == b ? RealOrder::equal : (a < b ? RealOrder::less : RealOrder::greater);
      noteFaults(InstructionKind::loadStore, true);
      noteFaults(InstructionKind::arithmetic, true);
      return order;
    }
  }
  return compareLoaded(top, variable);
}

RealOrder ArithmeticUnit::compareLoaded(ExtendedFields top, SingleReal variable) {
  return compare(top, load(variable));
}

void ArithmeticUnit::checkArithmetic() {
  if (work_.pendingArithmeticError != noRuntimeError) errors_.raiseError(pendingArithmeticFault);
}

}  // namespace daycount
