// The FacilityTable: one entry point per service of the system, 370 slots,
// through which the program body calls every service. Start-up points the
// slots of the services this program includes at them and every other slot at
// missingFacility, which raises missingFacilityError (244).
//
// A service takes its operands and gives its results in ServiceRegisters, as
// the PC's services did in registers and on the arithmetic unit's stack. As
// the machine's registers were, they are one set that the program body and
// its services share, not passed with each call: the program keeps them
// beside its services, so an entry point reaches them from its own object.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/extendedReal.h"

namespace daycount {

class RuntimeErrors;

struct ServiceRegisters {
  // A constant's position, a handle, a descriptor's index: a 16-bit value,
  // held in 32 bits so that a constant operand is one store.
  std::uint32_t word = 0;
  std::uint16_t* stringVariable = nullptr;
  ExtendedReal top{};      // the arithmetic unit's top register
  SingleReal real = 0;     // a SingleReal operand (compareReals)
  std::uint8_t order = 0;  // the result of a comparison

  // A value for the top register. Its unused words are zero in every value,
  // so they are zero here from the start and stay so: only the two fields
  // that carry the value are stored.
  void setTop(ExtendedReal value) {
    top.significand = value.significand;
    top.signExponent = value.signExponent;
  }
};

// A service's entry point: the small callable that binds a slot to its
// operation (a lambda holding one reference), kept as its bits and called
// through one function pointer with them; no allocation, no type erasure
// beyond that. The reference itself is what the entry point is given, so a
// service reaches its operation's object with no load first.
class Service {
 public:
  Service() = default;
  template <typename Callable>
  requires std::is_invocable_v<const Callable&> Service(Callable callable)
      : context_(std::bit_cast<const void*>(callable)), invoke_(&invoke<Callable>) {
    static_assert(std::is_trivially_copyable_v<Callable> && sizeof(Callable) == sizeof(void*),
                  "a service holds one reference and is copied as its bits");
  }

  void operator()() const { invoke_(context_); }

 private:
  template <typename Callable>
  static void invoke(const void* context) {
    std::bit_cast<Callable>(context)();
  }

  const void* context_ = nullptr;
  void (*invoke_)(const void*) = nullptr;
};

// The slots of the services the program body calls; every other slot is
// missingFacility.
enum class FacilitySlot : std::uint16_t {
  beginProgramBody = 2,
  endProgram = 3,
  clearScreen = 40,
  endLine = 41,
  writeText = 44,
  writeNumber = 47,
  beginInput = 60,
  nextStringItem = 63,
  nextNumberItem = 64,
  loadConstant = 90,
  loadVariable = 91,
  assignString = 92,
  compareStrings = 95,
  checkArithmetic = 200,
  compareReals = 203,
  intFloor = 210,
};

class FacilityTable {
 public:
  static constexpr std::size_t slotCount = 370;

  // Every slot points at missingFacility.
  explicit FacilityTable(RuntimeErrors& errors);

  void install(FacilitySlot slot, Service service);
  void call(FacilitySlot slot) const { call(static_cast<std::uint16_t>(slot)); }
  void call(std::uint16_t slot) const { slots_[slot % slotCount](); }

 private:
  std::array<Service, slotCount> slots_;
};

}  // namespace daycount
