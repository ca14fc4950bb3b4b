#include "runtime/arithmeticUnit.h"

#include <optional>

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
  const bool cannotFault = ordinary(a) && ordinary(b);
  const RealOrder result = model_.compare(a, b);
  noteFaults(InstructionKind::arithmetic, cannotFault);
  return result;
}

ExtendedReal ArithmeticUnit::intFloor(ExtendedReal a) {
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
