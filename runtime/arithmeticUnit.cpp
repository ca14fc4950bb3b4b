#include "runtime/arithmeticUnit.h"

#include "runtime/runtimeErrors.h"

namespace daycount {

namespace {

constexpr std::uint16_t faultFlags =
    ArithmeticFlag::invalid | ArithmeticFlag::zeroDivide | ArithmeticFlag::overflow;

// The fault handler's table: the first matching row gives the code.
RuntimeErrorCode faultCode(std::uint16_t flags, InstructionKind kind) {
  if (flags & ArithmeticFlag::invalid) {
    switch (kind) {
      case InstructionKind::integerStore: return 6;
      case InstructionKind::loadStore: return 5;
      case InstructionKind::division: return 11;
      case InstructionKind::arithmetic: return 5;
    }
  }
  if (flags & ArithmeticFlag::zeroDivide) return 11;
  return 6;
}

}  // namespace

void ArithmeticUnit::prepareControlWords(std::uint16_t reservedBits) {
  ControlWords& words = work_.controlWords;
  words.defaultWord = 0x1332 | reservedBits;
  words.floorWord = 0x1732 | reservedBits;
  words.upWord = 0x1B32 | reservedBits;
  words.towardZeroWord = 0x1F32 | reservedBits;
  words.allMaskedWord = 0x133F | reservedBits;
}

void ArithmeticUnit::resetArithmetic() {
  model_.clearExceptions();
  model_.setControlWord(work_.controlWords.defaultWord);
}

void ArithmeticUnit::noteFaults(InstructionKind kind) {
  const std::uint16_t raised = model_.exceptionFlags() & faultFlags;
  const std::uint16_t unmasked = raised & ~model_.controlWord();
  if (unmasked == 0) return;
  if (work_.pendingArithmeticError == 0) work_.pendingArithmeticError = faultCode(unmasked, kind);
  resetArithmetic();
}

ExtendedReal ArithmeticUnit::load(SingleReal variable) {
  const ExtendedReal result = model_.loadSingle(variable);
  noteFaults(InstructionKind::loadStore);
  return result;
}

ExtendedReal ArithmeticUnit::constant(std::int64_t value) {
  const ExtendedReal result = model_.loadInteger(value);
  noteFaults(InstructionKind::loadStore);
  return result;
}

ExtendedReal ArithmeticUnit::add(ExtendedReal a, ExtendedReal b) {
  const ExtendedReal result = model_.add(a, b);
  noteFaults(InstructionKind::arithmetic);
  return result;
}

ExtendedReal ArithmeticUnit::subtract(ExtendedReal a, ExtendedReal b) {
  const ExtendedReal result = model_.subtract(a, b);
  noteFaults(InstructionKind::arithmetic);
  return result;
}

ExtendedReal ArithmeticUnit::multiply(ExtendedReal a, ExtendedReal b) {
  const ExtendedReal result = model_.multiply(a, b);
  noteFaults(InstructionKind::arithmetic);
  return result;
}

ExtendedReal ArithmeticUnit::divide(ExtendedReal a, ExtendedReal b) {
  const ExtendedReal result = model_.divide(a, b);
  noteFaults(InstructionKind::division);
  return result;
}

ExtendedReal ArithmeticUnit::negate(ExtendedReal a) { return model_.negate(a); }

ExtendedReal ArithmeticUnit::absolute(ExtendedReal a) { return model_.absolute(a); }

ExtendedReal ArithmeticUnit::roundToInteger(ExtendedReal a) {
  const ExtendedReal result = model_.roundToInteger(a);
  noteFaults(InstructionKind::loadStore);
  return result;
}

RealOrder ArithmeticUnit::compare(ExtendedReal a, ExtendedReal b) {
  const RealOrder result = model_.compare(a, b);
  noteFaults(InstructionKind::arithmetic);
  return result;
}

ExtendedReal ArithmeticUnit::intFloor(ExtendedReal a) {
  model_.setControlWord(work_.controlWords.floorWord);
  const ExtendedReal result = roundToInteger(a);
  model_.setControlWord(work_.controlWords.defaultWord);
  return result;
}

SingleReal ArithmeticUnit::store(ExtendedReal a) {
  const SingleReal result = model_.storeSingle(a);
  noteFaults(InstructionKind::loadStore);
  return result;
}

PackedDecimal ArithmeticUnit::storePackedDecimal(ExtendedReal a) {
  const PackedDecimal result = model_.storePackedDecimal(a);
  noteFaults(InstructionKind::loadStore);
  return result;
}

RealOrder ArithmeticUnit::compareReals(ExtendedReal top, SingleReal variable) {
  return compare(top, load(variable));
}

void ArithmeticUnit::checkArithmetic() {
  if (work_.pendingArithmeticError != 0) errors_.raiseError(0);
}

}  // namespace daycount
