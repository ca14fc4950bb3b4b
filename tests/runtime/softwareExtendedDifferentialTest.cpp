// The software arithmetic model against the host's 80-bit unit, bit for bit:
// every operation, under all four rounding modes, on random and adversarial
// operands, comparing the value and the sticky flags of each operation alone.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/hardwareExtended.h"
#include "runtime/softwareExtended.h"
#include "runtime/wideUnsigned.h"

namespace daycount {
namespace {

constexpr std::uint64_t integerBit = 0x8000000000000000;
constexpr int bias = extendedExponentBias;
constexpr std::uint16_t roundingModes[] = {ControlWordField::roundNearest,
                                           ControlWordField::roundDown, ControlWordField::roundUp,
                                           ControlWordField::roundTowardZero};

ExtendedReal extended(std::uint64_t significand, int exponentField, bool negative = false) {
  return {significand,
          static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponentField & 0x7FFF))};
}

// m * 2^power exactly (m != 0, the value within the normal range).
ExtendedReal fromInteger(std::uint64_t m, int power, bool negative = false) {
  const int shift = std::countl_zero(m);
  return extended(m << shift, bias + 63 - shift + power, negative);
}

// The significand of 1 / m for a normalised significand m: floor(2^127 / m),
// or 2^63 for m = 2^63.
std::uint64_t reciprocal(std::uint64_t m) {
  if (m == integerBit) return integerBit;
  return static_cast<std::uint64_t>((Wide{1} << 127) / m);
}

// ---------------------------------------------------------------- showing

std::string show(ExtendedReal x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}
std::string show(SingleReal x) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", std::bit_cast<std::uint32_t>(x));
  return text;
}
std::string show(const PackedDecimal& x) {
  std::string text;
  for (std::size_t index = x.size(); index-- > 0;) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", x[index]);
    text += pair;
  }
  return text;
}
std::string show(RealOrder order) {
  switch (order) {
    case RealOrder::greater: return "greater";
    case RealOrder::less: return "less";
    case RealOrder::equal: return "equal";
    case RealOrder::unordered: return "unordered";
  }
  return "?";
}
std::string show(std::int64_t x) { return std::to_string(x); }

bool same(SingleReal x, SingleReal y) {
  return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}
template <typename T>
bool same(const T& x, const T& y) {
  return x == y;
}

// ---------------------------------------------------------------- operands

// Operands of every class, with the shapes where rounding and flags are
// easy to get wrong: short significands (exact products and ties), ties and
// near-ties at the 64-bit and the 24-bit boundary, exponents at the ends of
// the extended range and around the binary32 limits, denormals, zeros,
// infinities, NaNs and the encodings the 80387 no longer supports.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int uniform(int low, int high) {
    return low + static_cast<int>(bits() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool coin() { return (bits() & 1) != 0; }

  void addPowers(const std::vector<ExtendedReal>& powers) {
    powers_.insert(powers_.end(), powers.begin(), powers.end());
  }

  std::uint64_t significand() {  // integer bit set
    switch (uniform(0, 5)) {
      case 0: return integerBit | bits();
      case 1: {  // an odd integer of 1 to 64 bits, moved to the top
        const int length = uniform(1, 64);
        const std::uint64_t m = (bits() >> (64 - length)) | 1 | (std::uint64_t{1} << (length - 1));
        return m << (64 - length);
      }
      case 2: {  // the bits below some position all clear, all set, or one half
        const int low = uniform(1, 63);
        const std::uint64_t mask = (std::uint64_t{1} << low) - 1;
        const std::uint64_t top = (integerBit | bits()) & ~mask;
        switch (uniform(0, 3)) {
          case 0: return top;
          case 1: return top | mask;
          case 2: return top | (std::uint64_t{1} << (low - 1));
          default: return top | (std::uint64_t{1} << (low - 1)) | uniform(0, 1);
        }
      }
      case 3:
        return coin() ? integerBit + static_cast<std::uint64_t>(uniform(0, 3))
                      : ~static_cast<std::uint64_t>(uniform(0, 3));
      default: {  // a binary32 significand with a tail around its rounding point
        constexpr std::uint64_t tails[] = {0,           1, 0x7FFFFFFFFF, 0x8000000000, 0x8000000001,
                                           0xFFFFFFFFFF};
        return ((integerBit | bits()) & ~std::uint64_t{0xFFFFFFFFFF}) | tails[uniform(0, 5)];
      }
    }
  }

  // A significand shifted right by 1 to 64 places.
  std::uint64_t withoutIntegerBit() {
    const int count = uniform(1, 64);
    return count == 64 ? 0 : significand() >> count;
  }

  int exponentField() {
    constexpr int singleLimits[] = {128, 127, 126, -125, -126, -127, -149, -150, -151};
    switch (uniform(0, 5)) {
      case 0: return uniform(1, 0x7FFE);
      case 1: return bias + uniform(-80, 80);
      case 2: return uniform(1, 80);
      case 3: return 0x7FFE - uniform(0, 80);
      case 4: return bias + singleLimits[uniform(0, 8)] + uniform(-2, 2);
      default: return bias + uniform(-3, 3);
    }
  }

  ExtendedReal next() {
    const bool negative = coin();
    switch (uniform(0, 19)) {
      case 10:
      case 11: return extended(withoutIntegerBit(), 0, negative);  // denormal or zero
      case 12: return extended(significand(), 0, negative);        // pseudo-denormal
      case 13: return extended(0, 0, negative);
      case 14: return extended(integerBit, 0x7FFF, negative);
      case 15: return nan(negative);
      case 16:  // unnormal (pseudo-zero among them), pseudo-infinity, pseudo-NaN
        return coin() ? extended(withoutIntegerBit(), uniform(1, 0x7FFE), negative)
                      : extended((bits() >> 1) >> uniform(0, 63), 0x7FFF, negative);
      case 17:
        if (!powers_.empty()) return negative ? power(true) : power(false);
        [[fallthrough]];
      case 18: return nearInteger(negative);
      case 19: return extended(bits(), static_cast<int>(bits() & 0x7FFF), negative);  // any bits
      default: return extended(significand(), exponentField(), negative);
    }
  }

  // An operand related to a: close to it in exponent, a small change of its
  // bits, its negation, or the same NaN with another sign.
  ExtendedReal related(ExtendedReal a) {
    ExtendedReal b = a;
    switch (uniform(0, 4)) {
      case 0: b.signExponent ^= 0x8000; return b;
      case 1: b.significand += static_cast<std::uint64_t>(uniform(-2, 2)); return b;
      case 2: b.signExponent ^= static_cast<std::uint16_t>(bits() & 0x8000); return b;
      default: {
        const int field = a.biasedExponent() + uniform(-68, 68);
        if (field < 0 || field > 0x7FFE) return next();
        return extended(coin() ? significand() : a.significand, field, coin());
      }
    }
  }

  // A second operand that puts a product (or a quotient) next to the ends
  // of the exponent range, or next to the binary32 limits; half of them with
  // a significand that makes the result's significand nearly all ones or a
  // power of two, so that its rounding may reach the next binade.
  ExtendedReal scaledPartner(ExtendedReal a, bool forQuotient) {
    constexpr int targets[] = {1, 0x7FFE, bias - 126, bias + 128, bias - 149};
    const int target = targets[uniform(0, 4)] + uniform(-66, 3);
    const int field =
        forQuotient ? a.biasedExponent() - target + bias : target - a.biasedExponent() + bias;
    if (field < 1 || field > 0x7FFE) return next();
    std::uint64_t partner = significand();
    if ((a.significand & integerBit) != 0 && coin()) {
      const auto near = static_cast<std::uint64_t>(uniform(-3, 3));
      partner = (forQuotient ? a.significand : reciprocal(a.significand)) + near;
      if ((partner & integerBit) == 0) partner = significand();
    }
    return extended(partner, field, coin());
  }

 private:
  ExtendedReal nan(bool negative) {
    switch (uniform(0, 3)) {
      case 0: return extended(0xC000000000000000, 0x7FFF, true);  // the indefinite
      case 1: return extended(0xC000000000000000 | (bits() >> 2), 0x7FFF, negative);
      default: {
        const std::uint64_t payload =
            (bits() >> uniform(2, 63)) | 1;  // nonzero below the quiet bit
        return extended(integerBit | (coin() ? 0x4000000000000000 : 0) | payload, 0x7FFF, negative);
      }
    }
  }

  ExtendedReal power(bool negative) {
    ExtendedReal p =
        powers_[static_cast<std::size_t>(uniform(0, static_cast<int>(powers_.size()) - 1))];
    if (negative) p.signExponent ^= 0x8000;
    return p;
  }

  // Small integers, halves and quarters (ties for rounding to an integer),
  // and values next to 10^18 and 2^63.
  ExtendedReal nearInteger(bool negative) {
    switch (uniform(0, 2)) {
      case 0:
        return fromInteger(static_cast<std::uint64_t>(uniform(1, 1 << 20)), -uniform(0, 3),
                           negative);
      case 1: {  // k * 10^18 + d, halved k - 1 times: 10^18 and its neighbours, whole and with
                 // fractions
        const int halvings = uniform(0, 2);
        const std::uint64_t m = (std::uint64_t{1000000000000000000} << halvings) +
                                static_cast<std::uint64_t>(uniform(-3, 3));
        return fromInteger(m, -halvings - uniform(0, 1), negative);
      }
      default:
        return fromInteger(~std::uint64_t{0} - static_cast<std::uint64_t>(uniform(0, 3)),
                           uniform(-3, 0), negative);
    }
  }

  std::mt19937_64 random_;
  std::vector<ExtendedReal> powers_;
};

// ---------------------------------------------------------------- fixture

class SoftwareExtendedDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hostHasHardwareExtended()) {
      GTEST_SKIP()
          << "this build or host has no 80-bit hardware unit to compare the software model with";
    }
    hardware_ = makeHardwareExtended();
    software_ = makeSoftwareExtended();
  }

  // Runs one operation on both models under the control word and reports a
  // difference in value or flags, with the operands in hex.
  template <typename Operation, typename Describe>
  auto check(std::uint16_t rounding, const char* name, Operation operation, Describe describe) {
    const std::uint16_t word = 0x037F | rounding;
    hardware_->setControlWord(word);
    software_->setControlWord(word);
    hardware_->clearExceptions();
    software_->clearExceptions();
    const auto expected = operation(*hardware_);
    const std::uint16_t expectedFlags = hardware_->exceptionFlags();
    const auto actual = operation(*software_);
    const std::uint16_t actualFlags = software_->exceptionFlags();
    ++operations_;
    if ((!same(expected, actual) || expectedFlags != actualFlags) && ++failures_ <= 25) {
      char flags[64];
      std::snprintf(flags, sizeof flags, "flags hardware %02X software %02X", expectedFlags,
                    actualFlags);
      ADD_FAILURE() << name << "(" << describe() << ") rounding " << (rounding >> 10)
                    << ": hardware " << show(expected) << " software " << show(actual) << ", "
                    << flags;
    }
    return expected;
  }

  enum Operation { add, subtract, multiply, divide };

  ExtendedReal binary(int which, std::uint16_t rounding, ExtendedReal a, ExtendedReal b) {
    static constexpr const char* names[] = {"add", "subtract", "multiply", "divide"};
    static constexpr ExtendedReal (ExtendedModel::*operations[])(ExtendedReal, ExtendedReal) = {
        &ExtendedModel::add, &ExtendedModel::subtract, &ExtendedModel::multiply,
        &ExtendedModel::divide};
    const auto operation = operations[which];
    return check(
        rounding, names[which], [&](ExtendedModel& model) { return (model.*operation)(a, b); },
        [&] { return show(a) + ", " + show(b); });
  }

  void unary(std::uint16_t rounding, ExtendedReal a) {
    const auto operand = [&] { return show(a); };
    check(
        rounding, "roundToInteger", [&](ExtendedModel& model) { return model.roundToInteger(a); },
        operand);
    check(
        rounding, "storeSingle", [&](ExtendedModel& model) { return model.storeSingle(a); },
        operand);
    check(
        rounding, "storePackedDecimal",
        [&](ExtendedModel& model) { return model.storePackedDecimal(a); }, operand);
    check(
        rounding, "negate", [&](ExtendedModel& model) { return model.negate(a); }, operand);
    check(
        rounding, "absolute", [&](ExtendedModel& model) { return model.absolute(a); }, operand);
  }

  void compare(std::uint16_t rounding, ExtendedReal a, ExtendedReal b) {
    check(
        rounding, "compare", [&](ExtendedModel& model) { return model.compare(a, b); },
        [&] { return show(a) + ", " + show(b); });
  }

  void loadSingle(std::uint16_t rounding, std::uint32_t bits) {
    const SingleReal value = std::bit_cast<SingleReal>(bits);
    check(
        rounding, "loadSingle", [&](ExtendedModel& model) { return model.loadSingle(value); },
        [&] { return show(value); });
  }

  void loadInteger(std::uint16_t rounding, std::int64_t value) {
    check(
        rounding, "loadInteger", [&](ExtendedModel& model) { return model.loadInteger(value); },
        [&] { return show(value); });
  }

  // 10^0 to 10^27 (exact: 5^27 < 2^64) and the products the number
  // conversion's table of large powers is built of, 10^(8 * 2^j), squared on
  // the hardware up to the overflowing 10^8192.
  static constexpr std::size_t firstLargePower = 28;  // the index of 10^8 * 2^0 in powersOfTen()

  std::vector<ExtendedReal> powersOfTen() {
    std::vector<ExtendedReal> powers;
    std::uint64_t five = 1;
    for (int k = 0; k <= 27; ++k, five *= 5) powers.push_back(fromInteger(five, k));
    hardware_->setControlWord(0x037F);
    ExtendedReal large = powers[8];
    for (int j = 0; j <= 10; ++j) {
      powers.push_back(large);
      large = hardware_->multiply(large, large);
    }
    return powers;
  }

  std::unique_ptr<ExtendedModel> hardware_;
  std::unique_ptr<ExtendedModel> software_;
  long operations_ = 0;
  int failures_ = 0;
};

TEST_F(SoftwareExtendedDifferential, ArithmeticMatchesHardware) {
  OperandSource source(0x80387);
  source.addPowers(powersOfTen());
  for (int round = 0; round < 6000000; ++round) {
    const int which = round & 3;
    const std::uint16_t rounding = roundingModes[(round >> 2) & 3];
    ExtendedReal a = source.next();
    ExtendedReal b;
    switch (source.uniform(0, 4)) {
      case 0: b = source.related(a); break;
      case 1: b = source.scaledPartner(a, which == divide); break;
      default: b = source.next(); break;
    }
    if (source.coin()) std::swap(a, b);
    binary(which, rounding, a, b);
  }
  std::printf("%ld arithmetic operations compared\n", operations_);
}

TEST_F(SoftwareExtendedDifferential, RoundingComparisonAndStoresMatchHardware) {
  OperandSource source(0x8087);
  source.addPowers(powersOfTen());
  for (int round = 0; round < 600000; ++round) {
    const std::uint16_t rounding = roundingModes[round & 3];
    const ExtendedReal a = source.next();
    unary(rounding, a);
    compare(rounding, a, source.coin() ? source.related(a) : source.next());
  }
  std::printf("%ld rounding, comparison and store operations compared\n", operations_);
}

TEST_F(SoftwareExtendedDifferential, LoadsMatchHardware) {
  // Every 4093rd binary32 pattern, plus the neighbourhoods of the class limits.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 4093) {
    loadSingle(roundingModes[bits & 3], static_cast<std::uint32_t>(bits));
  }
  constexpr std::uint32_t limits[] = {0x00000000, 0x007FFFFF, 0x00800000, 0x7F7FFFFF,
                                      0x7F800000, 0x7FBFFFFF, 0x7FC00000, 0x7FFFFFFF};
  for (const std::uint32_t limit : limits) {
    for (std::uint32_t delta = 0; delta < 64; ++delta) {
      for (const std::uint32_t sign : {0u, 0x80000000u}) {
        loadSingle(ControlWordField::roundNearest, sign | (limit + delta));
        loadSingle(ControlWordField::roundNearest, sign | (limit - delta));
      }
    }
  }
  OperandSource source(0x287);
  for (int round = 0; round < 1000000; ++round) {
    const auto value = static_cast<std::int64_t>(source.bits() >> source.uniform(0, 63));
    loadInteger(roundingModes[round & 3], source.coin() ? value : -value);
  }
  for (const std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{0},
                                   std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
    loadInteger(ControlWordField::roundNearest, value);
  }
  std::printf("%ld load operations compared\n", operations_);
}

// The number conversion's steps chained as it runs them: a binary32 value,
// scaled by a power of ten from the tables, rounded to an integer, compared
// with 10^18, divided by ten, stored as packed decimal; each step on the
// hardware's previous result.
TEST_F(SoftwareExtendedDifferential, PowerOfTenScalingMatchesHardware) {
  const std::vector<ExtendedReal> powers = powersOfTen();
  const ExtendedReal ten = powers[1];
  const ExtendedReal limit = powers[18];
  OperandSource source(0x1E18);
  for (int round = 0; round < 100000; ++round) {
    const std::uint16_t rounding = roundingModes[round & 3];
    const auto bits = static_cast<std::uint32_t>(source.bits());
    const SingleReal single = std::bit_cast<SingleReal>(bits);
    ExtendedReal value = check(
        rounding, "loadSingle", [&](ExtendedModel& model) { return model.loadSingle(single); },
        [&] { return show(single); });
    const int exponent = source.uniform(-4940, 4940);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    ExtendedReal factor = powers[static_cast<std::size_t>(magnitude % 8)];
    for (int j = 0; j <= 9; ++j) {
      const ExtendedReal large = powers[firstLargePower + static_cast<std::size_t>(j)];
      if ((magnitude / 8 >> j) & 1) factor = binary(multiply, rounding, factor, large);
    }
    value = binary(exponent < 0 ? divide : multiply, rounding, value, factor);
    unary(rounding, value);
    value = check(
        rounding, "roundToInteger",
        [&](ExtendedModel& model) { return model.roundToInteger(value); },
        [&] { return show(value); });
    compare(rounding, value, limit);
    value = binary(divide, rounding, value, ten);
    unary(rounding, value);
  }
  std::printf("%ld conversion steps compared\n", operations_);
}

}  // namespace
}  // namespace daycount
