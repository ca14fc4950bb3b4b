// Each operation runs between two empty asm statements that make its operands
// and its result opaque to the compiler: it can neither fold the arithmetic at
// compile time nor move it across the reads of the status word.
#include "runtime/hardwareExtended.h"

#include <cfloat>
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

long double toHost(ExtendedReal value) {
  long double result = 0;
  std::memcpy(&result, &value.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &value.signExponent, 2);
  return result;
}

ExtendedReal fromHost(long double value) {
  ExtendedReal result;
  std::memcpy(&result.significand, &value, 8);
  std::memcpy(&result.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return result;
}

template <typename T>
inline void opaque(T& value) {
  asm volatile("" : "+m"(value));
}

class HardwareExtended final : public ExtendedModel {
 public:
  HardwareExtended() { setControlWord(0x037F); clearExceptions(); }

  void setControlWord(std::uint16_t word) override {
    word_ = word;
    // Faults are found by reading the flags, never by a trap: the hardware
    // runs with all six exceptions masked whatever the model's word says.
    std::uint16_t hardwareWord = word | ArithmeticFlag::all;
    asm volatile("fldcw %0" : : "m"(hardwareWord));
  }
  std::uint16_t controlWord() const override { return word_; }

  std::uint16_t exceptionFlags() const override {
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return status & ArithmeticFlag::all;
  }
  void clearExceptions() override { asm volatile("fnclex"); }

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

  ExtendedReal add(ExtendedReal a, ExtendedReal b) override {
    return binary(a, b, [](long double x, long double y) { return x + y; });
  }
  ExtendedReal subtract(ExtendedReal a, ExtendedReal b) override {
    return binary(a, b, [](long double x, long double y) { return x - y; });
  }
  ExtendedReal multiply(ExtendedReal a, ExtendedReal b) override {
    return binary(a, b, [](long double x, long double y) { return x * y; });
  }
  ExtendedReal divide(ExtendedReal a, ExtendedReal b) override {
    return binary(a, b, [](long double x, long double y) { return x / y; });
  }

  ExtendedReal roundToInteger(ExtendedReal a) override {
    long double x = toHost(a);
    asm volatile("fldt %0\n\tfrndint\n\tfstpt %0" : "+m"(x));
    return fromHost(x);
  }

  RealOrder compare(ExtendedReal a, ExtendedReal b) override {
    long double x = toHost(a);
    long double y = toHost(b);
    std::uint16_t status = 0;
    // fcompp compares st(0) = x with st(1) = y; C0 bit 8, C2 bit 10, C3 bit 14.
    asm volatile("fldt %2\n\tfldt %1\n\tfcompp\n\tfnstsw %0" : "=am"(status) : "m"(x), "m"(y));
    switch (status & 0x4500) {
      case 0x0000: return RealOrder::greater;
      case 0x0100: return RealOrder::less;
      case 0x4000: return RealOrder::equal;
      default: return RealOrder::unordered;
    }
  }

  SingleReal storeSingle(ExtendedReal a) override {
    long double x = toHost(a);
    SingleReal result;
    asm volatile("fldt %1\n\tfstps %0" : "=m"(result) : "m"(x));
    return result;
  }

  PackedDecimal storePackedDecimal(ExtendedReal a) override {
    long double x = toHost(a);
    PackedDecimal result{};
    asm volatile("fldt %1\n\tfbstp %0" : "=m"(result) : "m"(x));
    return result;
  }

 private:
  template <typename Operation>
  ExtendedReal binary(ExtendedReal a, ExtendedReal b, Operation operation) {
    long double x = toHost(a);
    long double y = toHost(b);
    opaque(x);
    opaque(y);
    long double result = operation(x, y);
    opaque(result);
    return fromHost(result);
  }

  std::uint16_t word_ = 0x037F;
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
