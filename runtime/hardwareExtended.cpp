// Each operation is one asm statement from the loads of its operands to the
// store of its result, so the compiler can neither fold the arithmetic at
// compile time nor move it across the reads of the status word. Operands are
// read straight from ExtendedReal, whose first ten bytes are the unit's
// 80-bit format; a result leaves through the two loads that the unit's
// 80-bit store can hand on at once (eight and two bytes).
#include "runtime/hardwareExtended.h"

#include <cfloat>
#include <cstddef>
#include <cstring>

#if defined(DAYCOUNT_HARDWARE_EXTENDED) && (defined(__x86_64__) || defined(__i386__)) && \
    LDBL_MANT_DIG == 64
#define DAYCOUNT_HAS_X87 1
#else
#define DAYCOUNT_HAS_X87 0
#endif

namespace daycount {

#if DAYCOUNT_HAS_X87

namespace {

static_assert(offsetof(ExtendedReal, significand) == 0 && offsetof(ExtendedReal, signExponent) == 8,
              "ExtendedReal begins with the 80-bit format: significand, then sign and exponent");

ExtendedReal fromHost(const long double& value) {
  ExtendedReal result;
  std::memcpy(&result.significand, &value, 8);
  std::memcpy(&result.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return result;
}

// On 32-bit x86 the compiler's own float code runs on the same unit (a float
// result comes back on its register stack, and loading a denormal one there
// raises the denormal flag), so each operation starts from clear flags and
// adds what it raised to the model's own record. Elsewhere the unit's flags
// are the model's alone, and read as they stand.
#if defined(__i386__)
constexpr bool unitShared = true;
#else
constexpr bool unitShared = false;
#endif

// The word the unit of this thread was last given by any model: the unit is
// one per thread however many models there are, and loading the word it
// holds again changes nothing.
thread_local std::uint16_t loadedControlWord = 0;

class HardwareExtended final : public ExtendedModel {
 public:
  HardwareExtended() {
    loadControlWord(initialControlWord);
    asm volatile("fnclex");
  }

  void setControlWord(std::uint16_t word) override {
    word_ = word;
    if (word != loadedControlWord) loadControlWord(word);
  }
  std::uint16_t controlWord() const override { return word_; }

  std::uint16_t exceptionFlags() const override {
    if constexpr (unitShared) return flags_;
    return unitFlags();
  }
  // fnclex is slow where a status read is not: no flag raised, nothing to clear.
  void clearExceptions() override {
    if constexpr (unitShared) {
      flags_ = 0;
    } else if (unitFlags() != 0) {
      asm volatile("fnclex");
    }
  }

  ExtendedReal loadSingle(SingleReal value) override {
    long double result;
    begin();
    asm volatile("flds %1\n\tfstpt %0" : "=m"(result) : "m"(value));
    end();
    return fromHost(result);
  }
  ExtendedReal loadInteger(std::int64_t value) override {
    long double result;
    begin();
    asm volatile("fildll %1\n\tfstpt %0" : "=m"(result) : "m"(value));
    end();
    return fromHost(result);
  }

  // b is loaded first, so a is st(0) and b st(1): each form reads a op b.
  ExtendedReal add(ExtendedReal a, ExtendedReal b) override {
    long double result;
    begin();
    asm volatile("fldt %2\n\tfldt %1\n\tfaddp\n\tfstpt %0" : "=m"(result) : "m"(a), "m"(b));
    end();
    return fromHost(result);
  }
  ExtendedReal subtract(ExtendedReal a, ExtendedReal b) override {
    long double result;
    begin();
    asm volatile("fldt %2\n\tfldt %1\n\tfsub %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    end();
    return fromHost(result);
  }
  ExtendedReal multiply(ExtendedReal a, ExtendedReal b) override {
    long double result;
    begin();
    asm volatile("fldt %2\n\tfldt %1\n\tfmulp\n\tfstpt %0" : "=m"(result) : "m"(a), "m"(b));
    end();
    return fromHost(result);
  }
  ExtendedReal divide(ExtendedReal a, ExtendedReal b) override {
    long double result;
    begin();
    asm volatile("fldt %2\n\tfldt %1\n\tfdiv %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    end();
    return fromHost(result);
  }

  // The integer loads are exact and raise nothing, as the model's loadInteger.
  ExtendedReal divideIntegers(std::int64_t a, std::int64_t b) override {
    long double result;
    begin();
    asm volatile("fildll %2\n\tfildll %1\n\tfdiv %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    end();
    return fromHost(result);
  }

  ExtendedReal roundToInteger(ExtendedReal a) override {
    long double result;
    begin();
    asm volatile("fldt %1\n\tfrndint\n\tfstpt %0" : "=m"(result) : "m"(a));
    end();
    return fromHost(result);
  }

  ExtendedReal roundToIntegerUnder(ExtendedReal a, std::uint16_t word,
                                   std::uint16_t after) override {
    const std::uint16_t during = hardwareWord(word);
    const std::uint16_t then = hardwareWord(after);
    long double result;
    begin();
    asm volatile("fldcw %2\n\tfldt %1\n\tfrndint\n\tfstpt %0\n\tfldcw %3"
                 : "=m"(result)
                 : "m"(a), "m"(during), "m"(then));
    end();
    word_ = after;
    loadedControlWord = after;
    return fromHost(result);
  }

  RealOrder compare(ExtendedReal a, ExtendedReal b) override {
    std::uint16_t status = 0;
    // fcompp compares st(0) = a with st(1) = b; C0 bit 8, C2 bit 10, C3 bit 14.
    begin();
    asm volatile("fldt %2\n\tfldt %1\n\tfcompp\n\tfnstsw %0" : "=am"(status) : "m"(a), "m"(b));
    end();
    switch (status & 0x4500) {
      case 0x0000: return RealOrder::greater;
      case 0x0100: return RealOrder::less;
      case 0x4000: return RealOrder::equal;
      default: return RealOrder::unordered;
    }
  }

  SingleReal storeSingle(ExtendedReal a) override {
    SingleReal result;
    begin();
    asm volatile("fldt %1\n\tfstps %0" : "=m"(result) : "m"(a));
    end();
    return result;
  }

  PackedDecimal storePackedDecimal(ExtendedReal a) override {
    PackedDecimal result{};
    begin();
    asm volatile("fldt %1\n\tfbstp %0" : "=m"(result) : "m"(a));
    end();
    return result;
  }

 private:
  static std::uint16_t unitFlags() {
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return status & ArithmeticFlag::all;
  }
  // Around each operation where the unit is shared. The memory clobber keeps
  // the compiler's load of a float result after the status is read.
  static void begin() {
    if constexpr (unitShared) asm volatile("fnclex");
  }
  void end() {
    if constexpr (unitShared) {
      std::uint16_t status = 0;
      asm volatile("fnstsw %0" : "=m"(status) : : "memory");
      flags_ |= status & ArithmeticFlag::all;
    }
  }

  // Faults are found by reading the flags, never by a trap: the hardware
  // runs with all six exceptions masked whatever the model's word says.
  static std::uint16_t hardwareWord(std::uint16_t word) { return word | ArithmeticFlag::all; }

  void loadControlWord(std::uint16_t word) {
    word_ = word;
    loadedControlWord = word;
    const std::uint16_t loaded = hardwareWord(word);
    asm volatile("fldcw %0" : : "m"(loaded));
  }

  std::uint16_t word_ = initialControlWord;
  std::uint16_t flags_ = 0;  // where the unit is shared
};

}  // namespace

bool hostHasHardwareExtended() { return true; }

std::unique_ptr<ExtendedModel> makeHardwareExtended() {
  return std::make_unique<HardwareExtended>();
}

#else

bool hostHasHardwareExtended() { return false; }

std::unique_ptr<ExtendedModel> makeHardwareExtended() { return nullptr; }

#endif

}  // namespace daycount
