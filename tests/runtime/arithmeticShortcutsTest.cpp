// The arithmetic unit does some operations itself (exact loads, stores,
// comparisons, roundings and packed decimal stores) and reads the flags only
// when a fault could be among them. Both must be invisible: every operation
// through the unit gives the value the model gives, leaves the flags the
// model leaves, and records a fault exactly when the model raised an unmasked
// one. Checked on each model, against the model itself, over boundary values
// and random encodings of every kind.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/arithmeticUnit.h"
#include "tests/support/arithmeticHarness.h"

namespace daycount {
namespace {

using testing::ArithmeticHarness;
using testing::ArithmeticModelChoice;

constexpr std::uint16_t faultFlags =
    ArithmeticFlag::invalid | ArithmeticFlag::zeroDivide | ArithmeticFlag::overflow;
constexpr int bias = extendedExponentBias;

// The unit, and beside it the model alone, each set back before every
// operation: flags clear, the unit's default word, nothing recorded.
struct UnitAndModel {
  explicit UnitAndModel(const ArithmeticModelChoice& choice)
      : viaUnit(choice.make()), reference(choice.make()) {}

  ArithmeticUnit& freshUnit() {
    viaUnit.work.pendingArithmeticError = 0;
    viaUnit.unit.resetArithmetic();
    return viaUnit.unit;
  }
  ExtendedModel& freshModel() {
    reference.model->clearExceptions();
    reference.model->setControlWord(reference.work.controlWords.defaultWord);
    return *reference.model;
  }

  ArithmeticHarness viaUnit;
  ArithmeticHarness reference;
};

// One operation through the unit and the same one on the model: the same
// result, and the same flags unless the model raised an unmasked fault, which
// the unit must have recorded (and then reset).
template <typename Result>
void expectAsModel(UnitAndModel& pair, const std::string& what,
                   const std::function<Result(ArithmeticUnit&)>& throughUnit,
                   const std::function<Result(ExtendedModel&)>& onModel) {
  const Result unitResult = throughUnit(pair.freshUnit());
  const std::uint16_t unitFlags = pair.viaUnit.unit.model().exceptionFlags();
  ExtendedModel& model = pair.freshModel();
  const Result modelResult = onModel(model);
  const std::uint16_t modelFlags = model.exceptionFlags();
  const bool modelFault = (modelFlags & faultFlags & ~model.controlWord()) != 0;
  EXPECT_TRUE(unitResult == modelResult) << what;
  if (modelFault) {
    EXPECT_NE(pair.viaUnit.work.pendingArithmeticError, 0) << what;
    EXPECT_EQ(unitFlags, 0) << what;
  } else {
    EXPECT_EQ(pair.viaUnit.work.pendingArithmeticError, 0) << what;
    EXPECT_EQ(unitFlags, modelFlags) << what;
  }
}

std::string describe(ExtendedReal x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

ExtendedReal encoding(std::uint16_t signExponent, std::uint64_t significand) {
  ExtendedReal x;
  x.significand = significand;
  x.signExponent = signExponent;
  return x;
}

// Values of every kind, with the exponents at the edges the unit's rules draw:
// zeros, denormals, the ordinary band's ends (2^-4096, 2^4096), the binary32
// range's ends, 2^59 and beyond for the packed store, infinities, NaNs,
// unnormals, and integers and halves.
std::vector<ExtendedReal> edgeValues(std::mt19937_64& random) {
  const std::uint64_t integerBit = 0x8000000000000000;
  const int exponents[] = {0,           1,           bias - 4097, bias - 4096, bias - 4095,
                           bias - 150,  bias - 127,  bias - 126,  bias - 1,    bias,
                           bias + 1,    bias + 23,   bias + 58,   bias + 59,   bias + 62,
                           bias + 63,   bias + 64,   bias + 126,  bias + 127,  bias + 128,
                           bias + 4095, bias + 4096, 0x7FFE,      0x7FFF};
  const std::uint64_t significands[] = {integerBit,
                                        integerBit | 1,
                                        integerBit | (std::uint64_t{1} << 40),
                                        integerBit | (std::uint64_t{1} << 39),
                                        integerBit | 0x4000000000000000,
                                        0xFFFFFFFFFFFFFFFF,
                                        0xFFFFFF0000000000,
                                        0x4000000000000000,
                                        1,
                                        0};
  std::vector<ExtendedReal> values;
  for (const int e : exponents) {
    for (const std::uint64_t s : significands) {
      for (const std::uint16_t sign : {0, 0x8000}) {
        values.push_back(encoding(static_cast<std::uint16_t>(sign | e), s));
      }
    }
    for (int i = 0; i < 4; ++i) {
      values.push_back(encoding(static_cast<std::uint16_t>((random() & 0x8000) | e),
                                integerBit | (random() >> (random() % 64))));
    }
  }
  // Integers, halves and quarters of the sizes the calendar and the number
  // formatting meet.
  for (int i = 0; i < 200; ++i) {
    const int bits = 1 + static_cast<int>(random() % 62);
    const std::uint64_t magnitude = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
    const int shift = 63 - (bits - 1);
    const int fraction = static_cast<int>(random() % 3);  // 0, 1 or 2 bits below the point
    values.push_back(
        encoding(static_cast<std::uint16_t>((random() & 0x8000) | (bias + bits - 1 - fraction)),
                 magnitude << shift));
  }
  return values;
}

// The four operations of two working values, through the unit and on the model.
struct BinaryOperation {
  const char* name;
  ExtendedReal (ArithmeticUnit::*throughUnit)(ExtendedReal, ExtendedReal);
  ExtendedReal (ExtendedModel::*onModel)(ExtendedReal, ExtendedReal);
  WorkingValue (ArithmeticUnit::*onWorkingValues)(WorkingValue, WorkingValue);
};
const BinaryOperation binaryOperations[] = {
    {"add", &ArithmeticUnit::add, &ExtendedModel::add, &ArithmeticUnit::add},
    {"subtract", &ArithmeticUnit::subtract, &ExtendedModel::subtract, &ArithmeticUnit::subtract},
    {"multiply", &ArithmeticUnit::multiply, &ExtendedModel::multiply, &ArithmeticUnit::multiply},
    {"divide", &ArithmeticUnit::divide, &ExtendedModel::divide, &ArithmeticUnit::divide},
};

// `setUp` runs on the model first, on either side (a control word, say).
void expectOperationAsModel(UnitAndModel& pair, const BinaryOperation& operation, ExtendedReal a,
                            ExtendedReal b, void (*setUp)(ExtendedModel&) = nullptr) {
  expectAsModel<ExtendedReal>(
      pair, std::string(operation.name) + " " + describe(a) + " " + describe(b),
      [&](ArithmeticUnit& u) {
        if (setUp != nullptr) setUp(u.model());
        return (u.*operation.throughUnit)(a, b);
      },
      [&](ExtendedModel& m) {
        if (setUp != nullptr) setUp(m);
        return (m.*operation.onModel)(a, b);
      });
}

class ArithmeticShortcuts : public ::testing::TestWithParam<ArithmeticModelChoice> {
 protected:
  std::mt19937_64 random{1582};
  std::vector<ExtendedReal> values = edgeValues(random);
  UnitAndModel pair{GetParam()};
};

TEST_P(ArithmeticShortcuts, LoadsOfBinary32ValuesAndIntegersAreTheModelsLoads) {
  std::vector<std::uint32_t> patterns = {0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x00800000,
                                         0x7F7FFFFF, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000,
                                         0x7FC00000, 0x7FA00000, 0xFFFFFFFF, 0x4B7FFFFF, 0x5E7FFFFF,
                                         0x5E800000, 0xDE800000, 0x3FC00000};
  for (int i = 0; i < 20000; ++i) patterns.push_back(static_cast<std::uint32_t>(random()));
  for (const std::uint32_t bits : patterns) {
    const SingleReal value = std::bit_cast<SingleReal>(bits);
    expectAsModel<ExtendedReal>(
        pair, "load " + std::to_string(bits), [value](ArithmeticUnit& u) { return u.load(value); },
        [value](ExtendedModel& m) { return m.loadSingle(value); });
    // The load that carries an integer: the same value, and, with the fast
    // paths, the integer exactly where the value is a nonzero small integer.
    const WorkingValue carried = pair.freshUnit().loadCarrying(value);
    std::int64_t integer = 0;
    const bool small = ordinaryValues::smallInteger(carried.value(), integer) && integer != 0;
    EXPECT_TRUE(carried.value() == pair.freshUnit().load(value)) << bits;
    if constexpr (fastPaths) {
      EXPECT_EQ(carried.known, small) << bits;
      if (small) {
        EXPECT_EQ(carried.integer, integer) << bits;
      }
    } else {
      EXPECT_FALSE(carried.known) << bits;
    }
  }
  // clang-format off
  std::vector<std::int64_t> integers = {0, 1, -1, 2, 4800, -4800, 32044, 146097,
                                        std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min(),
                                        1000000000000000000};
  // clang-format on
  for (int shift = 0; shift < 63; ++shift) {
    integers.push_back((std::int64_t{1} << shift) - 1);
    integers.push_back(-(std::int64_t{1} << shift));
  }
  for (int i = 0; i < 2000; ++i) integers.push_back(static_cast<std::int64_t>(random()));
  for (const std::int64_t value : integers) {
    expectAsModel<ExtendedReal>(
        pair, "constant " + std::to_string(value),
        [value](ArithmeticUnit& u) { return u.constant(value); },
        [value](ExtendedModel& m) { return m.loadInteger(value); });
  }
}

TEST_P(ArithmeticShortcuts, StoresRoundingsAndPackedStoresAreTheModels) {
  // The packed store's own edge: the largest integer it holds and the next.
  ArithmeticHarness h(GetParam().make());
  for (const std::int64_t edge : {999999999999999999LL, 1000000000000000000LL}) {
    values.push_back(h.unit.constant(edge));
    values.push_back(h.unit.constant(-edge));
  }
  for (const ExtendedReal x : values) {
    const std::string what = describe(x);
    expectAsModel<std::uint32_t>(
        pair, "store " + what,
        [x](ArithmeticUnit& u) { return std::bit_cast<std::uint32_t>(u.store(x)); },
        [x](ExtendedModel& m) { return std::bit_cast<std::uint32_t>(m.storeSingle(x)); });
    expectAsModel<ExtendedReal>(
        pair, "round " + what, [x](ArithmeticUnit& u) { return u.roundToInteger(x); },
        [x](ExtendedModel& m) { return m.roundToInteger(x); });
    expectAsModel<ExtendedReal>(
        pair, "floor " + what, [x](ArithmeticUnit& u) { return u.intFloor(x); },
        [x](ExtendedModel& m) {
          const std::uint16_t before = m.controlWord();
          m.setControlWord(static_cast<std::uint16_t>(before | ControlWordField::roundDown));
          const ExtendedReal floor = m.roundToInteger(x);
          m.setControlWord(before);
          return floor;
        });
    // The number formatting's packed store runs with every exception masked.
    expectAsModel<PackedDecimal>(
        pair, "packed " + what,
        [x](ArithmeticUnit& u) {
          u.model().setControlWord(ControlWords::quietWord);
          return u.storePackedDecimal(x);
        },
        [x](ExtendedModel& m) {
          m.setControlWord(ControlWords::quietWord);
          return m.storePackedDecimal(x);
        });
  }
}

TEST_P(ArithmeticShortcuts, ArithmeticAndComparisonsRecordExactlyTheModelsFaults) {
  // Every value against every seventh one, on either side.
  std::vector<std::pair<ExtendedReal, ExtendedReal>> pairs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (i % 7 == 0 || j % 7 == 0) pairs.emplace_back(values[i], values[j]);
    }
  }
  for (const auto& operands : pairs) {
    const ExtendedReal a = operands.first;
    const ExtendedReal b = operands.second;
    for (const BinaryOperation& operation : binaryOperations) {
      expectOperationAsModel(pair, operation, a, b);
    }
    const std::string what = describe(a) + " " + describe(b);
    expectAsModel<RealOrder>(
        pair, "compare " + what, [a, b](ArithmeticUnit& u) { return u.compare(a, b); },
        [a, b](ExtendedModel& m) { return m.compare(a, b); });
  }
}

// Integers the unit adds, subtracts, multiplies and divides itself when the
// result is exact: opposite values (a zero whose sign follows the rounding),
// zeros of both signs, exact and inexact quotients, products at and beyond
// 2^63, magnitudes up to 2^62 and beyond; under nearest and under rounding
// down.
TEST_P(ArithmeticShortcuts, IntegerArithmeticIsTheModels) {
  std::vector<ExtendedReal> operands;
  ArithmeticHarness h(GetParam().make());
  const auto add = [&](std::int64_t v) { operands.push_back(h.unit.constant(v)); };
  // clang-format off
  for (const std::int64_t v : {0LL, 1LL, -1LL, 2LL, 3LL, -3LL, 4LL, 5LL, 12LL, 153LL, 1461LL,
                               146097LL, -32045LL, 4800LL, 3037000499LL, 3037000500LL,
                               (1LL << 62) - 1, 1LL << 62, -(1LL << 62), (1LL << 61) + 1}) {
    // clang-format on
    add(v);
  }
  operands.push_back(h.unit.negate(h.unit.constant(0)));
  for (int i = 0; i < 60; ++i) {
    const auto v = static_cast<std::int64_t>(random() >> (1 + random() % 63)) * (i % 2 ? -1 : 1);
    add(v);
    // A divisor and one of its multiples, for exact quotients.
    add(v / 1000);
    add(v / 1000 * static_cast<std::int64_t>(1 + random() % 1000));
  }
  // Rounding down: the model's control word as the floor sets it.
  const auto roundDown = [](ExtendedModel& m) {
    m.setControlWord(static_cast<std::uint16_t>(m.controlWord() | ControlWordField::roundDown));
  };
  for (const ExtendedReal a : operands) {
    for (const ExtendedReal b : operands) {
      for (const BinaryOperation& operation : binaryOperations) {
        expectOperationAsModel(pair, operation, a, b);
        expectOperationAsModel(pair, operation, a, b, roundDown);
      }
    }
  }
}

// The operations on working values that carry their small integers, as an
// expression's results do, and the binary32 store that ends a statement: the
// value, the integer it carries and the stored bits are the model's, also at
// binary32's 24 bits, at 2^62 and for zeros of either sign.
TEST_P(ArithmeticShortcuts, ChainedIntegerResultsAreTheModels) {
  std::vector<ExtendedReal> operands;
  ArithmeticHarness h(GetParam().make());
  // clang-format off
  for (const std::int64_t v : {0LL, 1LL, -1LL, 3LL, 4LL, 12LL, 1461LL, 4096LL, 4097LL,
                               (1LL << 24) - 1, 1LL << 24, (1LL << 24) + 1, -(1LL << 24),
                               -(1LL << 24) - 1, (1LL << 31) + 1, (1LL << 62) - 1, 1LL << 62,
                               -(1LL << 62) + 1, 1LL << 31}) {
    // clang-format on
    operands.push_back(h.unit.constant(v));
  }
  operands.push_back(h.unit.negate(h.unit.constant(0)));
  operands.push_back(h.unit.divide(h.unit.constant(3), h.unit.constant(2)));  // not an integer
  const auto carried = [](ExtendedReal x) {
    WorkingValue w{x};
    w.known = ordinaryValues::smallInteger(x, w.integer);
    return w;
  };
  for (const ExtendedReal a : operands) {
    for (const ExtendedReal b : operands) {
      for (const BinaryOperation& operation : binaryOperations) {
        const std::string what =
            std::string(operation.name) + " " + describe(a) + " " + describe(b);
        const auto throughUnit = [&](ArithmeticUnit& u) {
          const WorkingValue r = (u.*operation.onWorkingValues)(carried(a), carried(b));
          std::int64_t integer = 0;
          if (r.known) {
            EXPECT_TRUE(ordinaryValues::smallInteger(r.value(), integer) && integer == r.integer)
                << what;
          }
          return r;
        };
        expectAsModel<ExtendedReal>(
            pair, what, [&](ArithmeticUnit& u) { return throughUnit(u).value(); },
            [&](ExtendedModel& m) { return (m.*operation.onModel)(a, b); });
        expectAsModel<std::uint32_t>(
            pair, "store " + what,
            [&](ArithmeticUnit& u) {
              return std::bit_cast<std::uint32_t>(u.store(throughUnit(u)));
            },
            [&](ExtendedModel& m) {
              return std::bit_cast<std::uint32_t>(m.storeSingle((m.*operation.onModel)(a, b)));
            });
      }
    }
  }
}

// An integer result carried into the next operation, on either side of 2^62:
// from there up it is no small integer, and the next operation is the model's.
TEST_P(ArithmeticShortcuts, CarriedIntegerResultsAroundTwoToThe62ndChainAsTheModels) {
  ArithmeticHarness h(GetParam().make());
  constexpr std::int64_t limit = std::int64_t{1} << 62;
  struct Chain {
    std::int64_t a, b, c;
  };
  const Chain chains[] = {
      {limit - 2, 1, 1},  {limit - 1, 1, -1},    {-(limit - 1), -1, 1},
      {limit / 2, 2, -3}, {limit / 2 + 1, 2, 2}, {limit - 1, limit - 1, -limit},
  };
  for (const Chain& chain : chains) {
    const ExtendedReal a = h.unit.constant(chain.a);
    const ExtendedReal b = h.unit.constant(chain.b);
    const ExtendedReal c = h.unit.constant(chain.c);
    for (const BinaryOperation& first : binaryOperations) {
      for (const BinaryOperation& second : binaryOperations) {
        const std::string what = std::string(first.name) + " then " + second.name + " " +
                                 describe(a) + " " + describe(b) + " " + describe(c);
        const auto throughUnit = [&](ArithmeticUnit& u) {
          const WorkingValue carried = (u.*first.onWorkingValues)(WorkingValue{a}, WorkingValue{b});
          return (u.*second.onWorkingValues)(carried, WorkingValue{c});
        };
        const auto onModel = [&](ExtendedModel& m) {
          return (m.*second.onModel)((m.*first.onModel)(a, b), c);
        };
        expectAsModel<ExtendedReal>(
            pair, what, [&](ArithmeticUnit& u) { return throughUnit(u).value(); }, onModel);
        expectAsModel<std::uint32_t>(
            pair, "store " + what,
            [&](ArithmeticUnit& u) {
              return std::bit_cast<std::uint32_t>(u.store(throughUnit(u)));
            },
            [&](ExtendedModel& m) {
              return std::bit_cast<std::uint32_t>(m.storeSingle(onModel(m)));
            });
      }
    }
  }
}

// A fault flag raised while masked stays in the sticky flags; once the word
// unmasks it, the next operation records it, even one that the unit does
// itself and that could raise nothing.
TEST_P(ArithmeticShortcuts, AMaskedFaultFlagLeftStandingIsRecordedByTheNextOperation) {
  const std::function<void(ArithmeticUnit&)> nextOperations[] = {
      [](ArithmeticUnit& u) { u.load(1.0f); },
      [](ArithmeticUnit& u) { u.constant(7); },
      [](ArithmeticUnit& u) { u.store(u.constant(3)); },
      [](ArithmeticUnit& u) { u.compare(u.constant(1), u.constant(2)); },
      [](ArithmeticUnit& u) { u.add(u.constant(1), u.constant(2)); },
      [](ArithmeticUnit& u) { u.intFloor(u.constant(5)); },
  };
  for (const auto& next : nextOperations) {
    ArithmeticHarness h(GetParam().make());
    ArithmeticUnit& u = h.unit;
    const std::uint16_t defaultWord = h.work.controlWords.defaultWord;
    u.model().setControlWord(ControlWords::quietWord);
    u.divide(u.constant(1), u.constant(0));
    EXPECT_EQ(h.work.pendingArithmeticError, 0);
    u.model().setControlWord(defaultWord);
    next(u);
    EXPECT_NE(h.work.pendingArithmeticError, 0);
  }
  // Unmasked by the floor's own control word, with no other step between.
  ArithmeticHarness h(GetParam().make());
  ArithmeticUnit& u = h.unit;
  u.model().setControlWord(ControlWords::quietWord);
  const ExtendedReal half = u.divide(u.constant(1), u.constant(2));
  u.divide(u.constant(1), u.constant(0));
  u.intFloor(half);
  EXPECT_EQ(h.work.pendingArithmeticError, 11);
}

// An operation on operands the unit has just given (or a read or constant
// right after the unit's own operation) skips the flag note's test: after every way the unit can
// come to such operands (a clean unit, a masked fault left standing, an unmasked one left by direct
// work on the model, a floor between) it records and leaves exactly what the tested operation does,
// also for the operations after it.
TEST_P(ArithmeticShortcuts, OperationsOnJustGivenOperandsRecordAsTheTestedOnes) {
  using Operands2 = std::pair<WorkingValue, WorkingValue>;
  struct Arrival {
    const char* name;
    Operands2 (*operands)(ArithmeticUnit&);
  };
  const Arrival arrivals[] = {
      {"clean",
       [](ArithmeticUnit& u) {
         return Operands2{u.loadCarrying(7), u.loadCarrying(3)};
       }},
      {"masked fault standing",
       [](ArithmeticUnit& u) {
         u.model().setControlWord(ControlWords::quietWord);
         u.divide(u.constant(1), u.constant(0));
         return Operands2{u.loadCarrying(7), u.loadCarrying(-3)};
       }},
      {"unmasked fault left on the model",
       [](ArithmeticUnit& u) {
         const ExtendedReal one = u.constant(1);
         const ExtendedReal zero = u.constant(0);
         u.model().divide(one, zero);
         return Operands2{u.loadCarrying(6), u.loadCarrying(3)};
       }},
      {"a floor between",
       [](ArithmeticUnit& u) {
         const WorkingValue three = u.loadCarrying(3);
         return Operands2{WorkingValue{u.intFloor(u.divide(u.constant(15), u.constant(2)))}, three};
       }},
  };
  struct Step {
    const char* name;
    void (*run)(ArithmeticUnit&, Operands2, Operands);
  };
  const Step steps[] = {
      {"add", [](ArithmeticUnit& u, Operands2 x, Operands o) { u.add(x.first, x.second, o); }},
      {"subtract",
       [](ArithmeticUnit& u, Operands2 x, Operands o) { u.subtract(x.first, x.second, o); }},
      {"multiply",
       [](ArithmeticUnit& u, Operands2 x, Operands o) { u.multiply(x.first, x.second, o); }},
      {"divide",
       [](ArithmeticUnit& u, Operands2 x, Operands o) { u.divide(x.first, x.second, o); }},
      {"store", [](ArithmeticUnit& u, Operands2 x, Operands o) { u.store(x.first, o); }},
      {"read", [](ArithmeticUnit& u, Operands2, Operands o) { u.loadCarrying(5, o); }},
      {"constant", [](ArithmeticUnit& u, Operands2, Operands o) { u.constant(5, o); }},
  };
  for (const Arrival& arrival : arrivals) {
    for (const Step& step : steps) {
      const std::string what = std::string(step.name) + " after " + arrival.name;
      std::vector<std::uint16_t> seen[2];
      for (const Operands operands : {Operands::any, Operands::justGiven}) {
        ArithmeticHarness h(GetParam().make());
        ArithmeticUnit& u = h.unit;
        const std::uint16_t defaultWord = h.work.controlWords.defaultWord;
        step.run(u, arrival.operands(u), operands);
        std::vector<std::uint16_t>& trace = seen[operands == Operands::justGiven];
        trace.push_back(h.work.pendingArithmeticError);
        // The next operations: one with the word as it is, then one after
        // the default word is back.
        u.store(u.loadCarrying(2));
        trace.push_back(h.work.pendingArithmeticError);
        u.model().setControlWord(defaultWord);
        u.constant(1);
        trace.push_back(h.work.pendingArithmeticError);
        trace.push_back(u.model().exceptionFlags());
      }
      EXPECT_EQ(seen[0], seen[1]) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ArithmeticShortcuts,
                         ::testing::ValuesIn(testing::arithmeticModels()), testing::modelName);

}  // namespace
}  // namespace daycount
