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
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return status & ArithmeticFlag::all;
  }
  // fnclex is slow where a status read is not: no flag raised, nothing to clear.
  void clearExceptions() override {
    if (exceptionFlags() != 0) asm volatile("fnclex");
  }

  ExtendedReal loadSingle(SingleReal value) override {
    long double result;
    asm volatile("flds %1\n\tfstpt %0" : "=m"(result) : "m"(value));
    return fromHost(result);
  }
  ExtendedReal loadInteger(std::int64_t value) override {
    long double result;
    asm volatile("fildll %1\n\tfstpt %0" : "=m"(result) : "m"(value));
    return fromHost(result);
  }

  // b is loaded first, so a is st(0) and b st(1): each form reads a op b.
  ExtendedReal add(ExtendedReal a, ExtendedReal b) override {
    long double result;
    asm volatile("fldt %2\n\tfldt %1\n\tfaddp\n\tfstpt %0" : "=m"(result) : "m"(a), "m"(b));
    return fromHost(result);
  }
  ExtendedReal subtract(ExtendedReal a, ExtendedReal b) override {
    long double result;
    asm volatile("fldt %2\n\tfldt %1\n\tfsub %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    return fromHost(result);
  }
  ExtendedReal multiply(ExtendedReal a, ExtendedReal b) override {
    long double result;
    asm volatile("fldt %2\n\tfldt %1\n\tfmulp\n\tfstpt %0" : "=m"(result) : "m"(a), "m"(b));
    return fromHost(result);
  }
  ExtendedReal divide(ExtendedReal a, ExtendedReal b) override {
    long double result;
    asm volatile("fldt %2\n\tfldt %1\n\tfdiv %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    return fromHost(result);
  }

  // The integer loads are exact and raise nothing, as the model's loadInteger.
  ExtendedReal divideIntegers(std::int64_t a, std::int64_t b) override {
    long double result;
    asm volatile("fildll %2\n\tfildll %1\n\tfdiv %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"
                 : "=m"(result)
                 : "m"(a), "m"(b));
    return fromHost(result);
  }

  ExtendedReal roundToInteger(ExtendedReal a) override {
    long double result;
    asm volatile("fldt %1\n\tfrndint\n\tfstpt %0" : "=m"(result) : "m"(a));
    return fromHost(result);
  }

  ExtendedReal roundToIntegerUnder(ExtendedReal a, std::uint16_t word,
                                   std::uint16_t after) override {
    const std::uint16_t during = hardwareWord(word);
    const std::uint16_t then = hardwareWord(after);
    long double result;
    asm volatile("fldcw %2\n\tfldt %1\n\tfrndint\n\tfstpt %0\n\tfldcw %3"
                 : "=m"(result)
                 : "m"(a), "m"(during), "m"(then));
    word_ = after;
    loadedControlWord = after;
    return fromHost(result);
  }

  RealOrder compare(ExtendedReal a, ExtendedReal b) override {
    std::uint16_t status = 0;
    // fcompp compares st(0) = a with st(1) = b; C0 bit 8, C2 bit 10, C3 bit 14.
    asm volatile("fldt %2\n\tfldt %1\n\tfcompp\n\tfnstsw %0" : "=am"(status) : "m"(a), "m"(b));
    switch (status & 0x4500) {
      case 0x0000: return RealOrder::greater;
      case 0x0100: return RealOrder::less;
      case 0x4000: return RealOrder::equal;
      default: return RealOrder::unordered;
    }
  }

  SingleReal storeSingle(ExtendedReal a) override {
    SingleReal result;
    asm volatile("fldt %1\n\tfstps %0" : "=m"(result) : "m"(a));
    return result;
  }

  PackedDecimal storePackedDecimal(ExtendedReal a) override {
    PackedDecimal result{};
    asm volatile("fldt %1\n\tfbstp %0" : "=m"(result) : "m"(a));
    return result;
  }

 private:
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
