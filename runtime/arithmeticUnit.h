// The program's arithmetic unit: the model (hardware or software) under the
// program's control words, with the fault handler that turns an unmasked
// exception into pendingArithmeticError, and the operations the program body
// and its services evaluate expressions with.
//
// A fault is recorded the moment the operation that raised it returns: the
// code follows from the kind of instruction (the 8087's escape groups), the
// first fault wins, and the unit is reset. checkArithmetic reports it.
//
// What it costs: the sticky flags are read after an operation only when the
// read could find a fault. The unit knows when the flags hold none of
// invalid, zero-divide and overflow (after a reset, and after a read that
// found none); while they do, an operation whose operands cannot raise any
// of them (ordinary values: zeros and normal numbers of magnitude within
// 2^-4096 to 2^4096, a nonzero divisor, a value that fits binary32 for a
// store with no overflow) needs no read. And the operations whose result is
// exact and raise no flag on the 8087 are done here, without the model:
// loading a zero or a normal binary32 value or an integer, storing a value
// that binary32 holds exactly, comparing a small integer with a variable that
// holds one, and the sum, difference, product or quotient of integers below
// 2^62 when it is an exact integer (a zero only where its sign is the same in
// every rounding mode). Either way every value and every flag is the one the
// model gives. Every shortcut sits behind the fast-path switch in front of
// the model's case; without the fast paths each operation is the model's,
// with its flags read. The shortcuts that a calendar statement's chain of
// integer operations goes through are forced inline, as bench/README.md
// measures; the model's cases are calls.
#pragma once

#include <bit>

#include "platform/fastPaths.h"
#include "runtime/extendedReal.h"
#include "runtime/ordinaryValues.h"
#include "runtime/workArea.h"

namespace daycount {

class RuntimeErrors;

// What kind of instruction an operation is, for the code of its fault.
enum class InstructionKind : std::uint8_t {
  arithmetic,    // add, subtract, multiply, compare (escape D8, DA, DC, DE)
  division,      // divide or reversed divide
  loadStore,     // loads, stores, rounding, control (D9, DB, DD, DF)
  integerStore,  // store to a 16- or 32-bit integer
};

// A value in the working format and, when known, the small integer it holds
// (ordinaryValues::smallInteger's answer, which it then need not work out).
// An exact integer result is encoded only when something asks for its value:
// one that only the next operation reads, as an integer, never is.
struct WorkingValue {
  ExtendedReal encoded;  // the value, unless `deferred`
  bool known = false;
  bool deferred = false;  // the value is the integer's, not yet encoded
  std::int64_t integer = 0;

  [[gnu::always_inline]] ExtendedReal value() const {
    return deferred ? ordinaryValues::extendedOfInteger(integer) : encoded;
  }
  [[gnu::always_inline]] bool smallInteger(std::int64_t& result) const {
    if (known) {
      result = integer;
      return true;
    }
    if (deferred) return false;  // an integer from 2^62 up is not small
    return ordinaryValues::smallInteger(encoded, result);
  }
  // An exact integer result, encoded when asked: it is known small below 2^62
  // in magnitude.
  static WorkingValue ofInteger(std::int64_t exact) {
    constexpr std::int64_t limit = std::int64_t{1} << 62;
    return {.encoded = {},
            .known = exact > -limit && exact < limit,
            .deferred = true,
            .integer = exact};
  }
  // A nonzero integer known to be below 2^62 in magnitude, encoded when asked.
  static WorkingValue ofSmallInteger(std::int64_t small) {
    return {.encoded = {}, .known = true, .deferred = true, .integer = small};
  }
  // A zero result: small, 0, its sign in the value.
  static WorkingValue ofZero(ExtendedReal zero) {
    return {.encoded = zero, .known = true, .integer = 0};
  }
};

// A value as the model cases take and give it: the two fields that carry it,
// its other words being zero.
struct ExtendedFields {
  std::uint64_t significand;
  std::uint16_t signExponent;

  ExtendedFields(ExtendedReal x) : significand(x.significand), signExponent(x.signExponent) {}
  ExtendedReal extended() const { return {significand, signExponent}; }
};

// Where an operation's operands come from. `justGiven`: the unit's own
// operations have just given them, with no direct work on the model since
// (model()). Every operation leaves the flag note settled: true only while the
// flags hold no fault, and false otherwise or when a read found only faults
// the control word masks. A read after such operands by an operation that
// cannot fault would then change nothing, so the operation need not test the
// note; the expressions, whose operands are always the results of the
// operations just before, use that.
enum class Operands : bool { any, justGiven };

class ArithmeticUnit {
 public:
  ArithmeticUnit(ExtendedModel& model, WorkArea& work, RuntimeErrors& errors)
      : model_(model), work_(work), errors_(errors) {}

  // Start-up: the fixed parts ORed with the reserved bits of the unit's own
  // initial control word (masked with E040h).
  void prepareControlWords(std::uint16_t reservedBits);
  // Empty unit, exceptions cleared, the default control word (defaultWord) loaded.
  void resetArithmetic();

  ExtendedReal load(SingleReal variable);
  // The same load, carrying the integer of a nonzero integral value below 2^62.
  WorkingValue loadCarrying(SingleReal variable) { return loadCarrying(variable, Operands::any); }
  [[gnu::always_inline]] ExtendedReal constant(std::int64_t value) {
    return constant(value, Operands::any);
  }
  // The same after the unit's own operation just before (see Operands).
  WorkingValue loadCarrying(SingleReal variable, Operands after);
  ExtendedReal constant(std::int64_t value, Operands after);
  ExtendedReal add(ExtendedReal a, ExtendedReal b) {
    return add(WorkingValue{a}, WorkingValue{b}).value();
  }
  ExtendedReal subtract(ExtendedReal a, ExtendedReal b) {
    return subtract(WorkingValue{a}, WorkingValue{b}).value();
  }
  // With nothing known of the operands, an exact product is told from the
  // significands at once, without taking the operands apart as integers.
  ExtendedReal multiply(ExtendedReal a, ExtendedReal b) { return productOf(a, b); }
  ExtendedReal divide(ExtendedReal a, ExtendedReal b) {
    return divide(WorkingValue{a}, WorkingValue{b}).value();
  }
  // The same operations on operands that may carry the small integer they
  // hold, as an expression's results do: a chain of integer operations then
  // decodes no intermediate value, and encodes only those a model case needs.
  WorkingValue add(WorkingValue a, WorkingValue b) { return add(a, b, Operands::any); }
  WorkingValue subtract(WorkingValue a, WorkingValue b) { return subtract(a, b, Operands::any); }
  WorkingValue multiply(WorkingValue a, WorkingValue b) { return multiply(a, b, Operands::any); }
  WorkingValue divide(WorkingValue a, WorkingValue b) { return divide(a, b, Operands::any); }
  // And on operands from where `operands` says.
  [[gnu::always_inline]] WorkingValue add(WorkingValue a, WorkingValue b, Operands operands) {
    return addOrSubtract(a, b, false, operands);
  }
  [[gnu::always_inline]] WorkingValue subtract(WorkingValue a, WorkingValue b, Operands operands) {
    return addOrSubtract(a, b, true, operands);
  }
  WorkingValue multiply(WorkingValue a, WorkingValue b, Operands operands);
  WorkingValue divide(WorkingValue a, WorkingValue b, Operands operands);
  // Sign changes are the model's own inline steps.
  ExtendedReal negate(ExtendedReal a) const { return model_.negate(a); }
  ExtendedReal absolute(ExtendedReal a) const { return model_.absolute(a); }
  ExtendedReal roundToInteger(ExtendedReal a);
  RealOrder compare(ExtendedFields a, ExtendedFields b);
  // The greatest integer not above a: floorWord, round, defaultWord again.
  ExtendedReal intFloor(ExtendedReal a);
  // The rounding store into a SingleReal variable.
  SingleReal store(ExtendedReal a) { return store(a, Operands::any); }
  SingleReal store(ExtendedReal a, Operands operands);
  // A known integer of at most 24 bits converts to binary32 as it is.
  SingleReal store(WorkingValue a) { return store(a, Operands::any); }
  // A known nonzero integer of at most 24 bits: the store converts it as it
  // is, and a read of the variable then carries that same integer again.
  static bool storesAsItIs(const WorkingValue& a) {
    constexpr std::int64_t exactLimit = std::int64_t{1} << 24;
    return a.known && a.integer != 0 && a.integer >= -exactLimit && a.integer <= exactLimit;
  }
  SingleReal store(WorkingValue a, Operands operands);
  // The 18-digit packed decimal store (rounded under the control word).
  PackedDecimal storePackedDecimal(ExtendedFields a);
  // The top value against a variable, top value first.
  RealOrder compareReals(ExtendedReal top, SingleReal variable);
  // Reports a pending fault through raiseError(pendingArithmeticFault); else nothing.
  void checkArithmetic();

  // Work on the model itself is outside the unit's view of the flags: the
  // next operation reads them again.
  ExtendedModel& model() {
    faultFlagsClear_ = false;
    return model_;
  }
  // Clearing the flags leaves them holding no fault: the unit need not read
  // them again after the next operation.
  void clearExceptions() {
    model_.clearExceptions();
    faultFlagsClear_ = true;
  }
  const ControlWords& controlWords() const { return work_.controlWords; }

 private:
  // After every operation; `cannotFault`: its operands could raise none of
  // the fault flags. Inline, as its usual answer is to do nothing; the read
  // is laid out of the way, so that the usual answer costs one branch not taken.
  void noteFaults(InstructionKind kind, bool cannotFault) {
    if (readFindsNothing(cannotFault)) [[likely]]
      return;
    readFaults(kind);
  }
  // Operands that could raise no fault, and no flag left raised before them.
  // Without the fast paths the flags are read after every operation.
  bool readFindsNothing(bool cannotFault) const {
    return fastPaths && cannotFault && faultFlagsClear_;
  }
  // The note of a shortcut, which cannot fault (see Operands).
  void noteShortcut(InstructionKind kind, Operands operands) {
    if (operands == Operands::any) noteFaults(kind, true);
  }
  void readFaults(InstructionKind kind);
  template <class Result>
  Result noted(Result result, InstructionKind kind, bool cannotFault);
  // A call of its own, so that the rare read costs the usual case nothing.
  template <class Result>
  [[gnu::noinline]] Result readFaultsPassing(Result result, InstructionKind kind);

  // The exact product's shortcut, else the model's case.
  ExtendedReal productOf(ExtendedReal a, ExtendedReal b);
  // add and subtract: one shortcut for both.
  WorkingValue addOrSubtract(WorkingValue a, WorkingValue b, bool subtracting, Operands operands);

  // The cases of the operations that need the model.
  using PairOperation = ExtendedReal (ExtendedModel::*)(ExtendedReal, ExtendedReal);
  template <PairOperation operation>
  ExtendedFields pairOnModel(ExtendedFields a, ExtendedFields b, InstructionKind kind);
  ExtendedFields loadOnModel(SingleReal variable);
  ExtendedFields loadIntegerOnModel(std::int64_t value);
  ExtendedFields addOnModel(ExtendedFields a, ExtendedFields b);
  ExtendedFields subtractOnModel(ExtendedFields a, ExtendedFields b);
  ExtendedFields multiplyOnModel(ExtendedFields a, ExtendedFields b);
  ExtendedFields divideOnModel(ExtendedFields a, ExtendedFields b);
  // A quotient of small integers, b nonzero: it cannot fault, and the model
  // takes the integers as they are.
  ExtendedFields divideIntegersOnModel(std::int64_t a, std::int64_t b);
  ExtendedFields roundOnModel(ExtendedFields a, bool isOrdinary);
  SingleReal storeOnModel(ExtendedFields a);
  // compareReals' case of a pair that is not two small integers, a call of
  // its own so that the usual comparison of two integers stays short.
  [[gnu::noinline]] RealOrder compareLoaded(ExtendedFields top, SingleReal variable);

  ExtendedModel& model_;
  WorkArea& work_;
  RuntimeErrors& errors_;
  bool faultFlagsClear_ = false;
};

[[gnu::always_inline]] inline ExtendedReal ArithmeticUnit::load(SingleReal variable) {
  if constexpr (fastPaths) {
    const auto bits = std::bit_cast<std::uint32_t>(variable);
    const std::uint32_t field = bits >> 23 & 0xFF;
    const auto sign = static_cast<std::uint16_t>(bits >> 16 & extendedSignBit);
    ExtendedReal result;
    if (field - 1 < 0xFE) {
      // A normal number, its most common kind first. The shift leaves the
      // field's lowest bit where the integer bit goes, which is set anyway.
      result = {extendedIntegerBit | std::uint64_t{bits} << 40,
                static_cast<std::uint16_t>(sign | (field - 127 + extendedExponentBias))};
      noteFaults(InstructionKind::loadStore, true);
      return result;
    }
    if ((bits << 1) == 0) {
      result = {0, sign};
      noteFaults(InstructionKind::loadStore, true);
      return result;
    }
  }
  // Denormals, infinities and NaNs raise what they raise.
  return loadOnModel(variable).extended();
}

[[gnu::always_inline]] inline WorkingValue ArithmeticUnit::loadCarrying(SingleReal variable,
                                                                        Operands after) {
  // The integer is the whole of the load: its encoding is the integer's, made
  // only if something asks for it. A zero is loaded as a value, for its sign.
  if constexpr (fastPaths) {
    std::int64_t integer = 0;
    if (ordinaryValues::smallInteger(variable, integer) && integer != 0) {
      noteShortcut(InstructionKind::loadStore, after);
      return WorkingValue::ofSmallInteger(integer);
    }
  }
  return {load(variable)};
}

[[gnu::always_inline]] inline ExtendedReal ArithmeticUnit::constant(std::int64_t value,
                                                                    Operands after) {
  if constexpr (fastPaths) {
    noteShortcut(InstructionKind::loadStore, after);
    return ordinaryValues::extendedOfInteger(value);
  }
  return loadIntegerOnModel(value).extended();
}

// A sum or difference of small integers is exact; a zero one is left to the
// model, as its sign depends on the rounding.
[[gnu::always_inline]] inline WorkingValue ArithmeticUnit::addOrSubtract(WorkingValue a,
                                                                         WorkingValue b,
                                                                         bool subtracting,
                                                                         Operands operands) {
  if constexpr (fastPaths) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (a.smallInteger(x) && b.smallInteger(y)) {
      const std::int64_t exact = subtracting ? x - y : x + y;
      if (exact != 0) {
        noteShortcut(InstructionKind::arithmetic, operands);
        return WorkingValue::ofInteger(exact);
      }
    }
  }
  return {subtracting ? subtractOnModel(a.value(), b.value()).extended()
                      : addOnModel(a.value(), b.value()).extended()};
}

[[gnu::always_inline]] inline WorkingValue ArithmeticUnit::multiply(WorkingValue a, WorkingValue b,
                                                                    Operands operands) {
  using namespace ordinaryValues;
  if constexpr (fastPaths) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t product = 0;
    if (a.smallInteger(x) && b.smallInteger(y) && !__builtin_mul_overflow(x, y, &product)) {
      noteShortcut(InstructionKind::arithmetic, operands);
      return product == 0 ? WorkingValue::ofZero(signedZeroOf(a.value(), b.value()))
                          : WorkingValue::ofInteger(product);
    }
  }
  return {productOf(a.value(), b.value())};
}

inline ExtendedReal ArithmeticUnit::productOf(ExtendedReal a, ExtendedReal b) {
  if constexpr (fastPaths) {
    if (const std::optional<ExtendedReal> exact = ordinaryValues::exactProduct(a, b)) {
      noteFaults(InstructionKind::arithmetic, true);
      return *exact;
    }
  }
  return multiplyOnModel(a, b).extended();
}

[[gnu::always_inline]] inline WorkingValue ArithmeticUnit::divide(WorkingValue a, WorkingValue b,
                                                                  Operands operands) {
  using namespace ordinaryValues;
  if constexpr (fastPaths) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (a.smallInteger(x) && b.smallInteger(y) && y != 0) {
      if (x % y == 0) {
        noteShortcut(InstructionKind::division, operands);
        return x == 0 ? WorkingValue::ofZero(signedZeroOf(a.value(), b.value()))
                      : WorkingValue::ofInteger(x / y);
      }
      return {divideIntegersOnModel(x, y).extended()};
    }
  }
  return {divideOnModel(a.value(), b.value()).extended()};
}

inline ExtendedReal ArithmeticUnit::roundToInteger(ExtendedReal a) {
  return roundOnModel(a, ordinaryValues::ordinary(a)).extended();
}

[[gnu::always_inline]] inline SingleReal ArithmeticUnit::store(ExtendedReal a, Operands operands) {
  if constexpr (fastPaths) {
    if (const std::optional<SingleReal> exact = ordinaryValues::exactSingle(a)) {
      noteShortcut(InstructionKind::loadStore, operands);
      return *exact;
    }
  }
  return storeOnModel(a);
}

[[gnu::always_inline]] inline SingleReal ArithmeticUnit::store(WorkingValue a, Operands operands) {
  // A zero's sign is not in its integer.
  if constexpr (fastPaths) {
    if (storesAsItIs(a)) {
      noteShortcut(InstructionKind::loadStore, operands);
      return static_cast<SingleReal>(a.integer);
    }
  }
  return store(a.value(), operands);
}

}  // namespace daycount
