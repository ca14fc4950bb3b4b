// The program body's side of the FacilityTable: each call records its return
// point (the call site's fixed position in the program body, see callSites.h)
// and goes through the table's slot, with its operands in ServiceRegisters.
//
// The arithmetic itself is not a service: expressions run on the arithmetic
// unit directly (Real), only intFloor, compareReals and checkArithmetic are
// called through the table.
#pragma once

#include "app/callSites.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/facilityTable.h"
#include "runtime/workArea.h"
#include "strings/stringValues.h"

namespace daycount {

// The dialogue's questions, by their index in the program's question table.
enum class Question : std::uint16_t { calendar, day, month, year, era, again };

class ProgramServices {
 public:
  ProgramServices(const FacilityTable& table, WorkArea& work, ArithmeticUnit& unit)
      : table_(table), work_(work), unit_(unit) {}

  void beginProgramBody(Site site);
  [[noreturn]] void endProgram();
  void clearScreen();
  void endLine();
  void writeText(Site site);
  void writeNumber(Site site, ExtendedReal value);
  void beginInput(Question question);
  void nextStringItem(Site site);
  ExtendedReal nextNumberItem();
  void loadConstant(Site site, std::uint16_t position);
  void loadVariable(StringHandle handle);
  void assignString(Site site, StringHandle& variable);
  StringOrder compareStrings(Site site);
  void checkArithmetic(Site site);
  RealOrder compareReals(ExtendedReal top, SingleReal variable);
  ExtendedReal intFloor(ExtendedReal value);

  ArithmeticUnit& arithmetic() { return unit_; }

 private:
  void call(FacilitySlot slot, ServiceRegisters& registers) const { table_.call(slot, registers); }
  void callAt(Site site, FacilitySlot slot, ServiceRegisters& registers) {
    work_.returnPoint = static_cast<std::uint16_t>(site);
    call(slot, registers);
  }

  const FacilityTable& table_;
  WorkArea& work_;
  ArithmeticUnit& unit_;
};

// The calls the calendar and the dialogue make most often are inline: each
// is a few stores and the table's one indirect call.
[[gnu::always_inline]] inline void ProgramServices::endLine() {
  ServiceRegisters registers;
  call(FacilitySlot::endLine, registers);
}

[[gnu::always_inline]] inline void ProgramServices::loadConstant(Site site,
                                                                 std::uint16_t position) {
  ServiceRegisters registers;
  registers.word = position;
  callAt(site, FacilitySlot::loadConstant, registers);
}

[[gnu::always_inline]] inline void ProgramServices::checkArithmetic(Site site) {
  ServiceRegisters registers;
  callAt(site, FacilitySlot::checkArithmetic, registers);
}

[[gnu::always_inline]] inline ExtendedReal ProgramServices::intFloor(ExtendedReal value) {
  ServiceRegisters registers;
  registers.top = value;
  call(FacilitySlot::intFloor, registers);
  return registers.top;
}

// A working value of an expression: the operators run on the arithmetic unit,
// each rounding to the 64-bit significand, in the order C++ groups them.
// The operators are always inline: a statement's expression is then one run
// of straight-line code with its values in registers, where a call would
// pass each Real through memory. A Real keeps the small integer an integer
// operation gave, so the next operation need not decode it.
class Real {
 public:
  Real(ProgramServices& services, ExtendedReal value) : services_(&services), value_{value} {}
  Real(ProgramServices& services, WorkingValue value) : services_(&services), value_(value) {}

  ExtendedReal value() const { return value_.value; }
  WorkingValue workingValue() const { return value_; }

  [[gnu::always_inline]] friend Real operator+(Real a, Real b) {
    return a.with(a.unit().add(a.value_, b.value_));
  }
  [[gnu::always_inline]] friend Real operator-(Real a, Real b) {
    return a.with(a.unit().subtract(a.value_, b.value_));
  }
  [[gnu::always_inline]] friend Real operator*(Real a, Real b) {
    return a.with(a.unit().multiply(a.value_, b.value_));
  }
  [[gnu::always_inline]] friend Real operator/(Real a, Real b) {
    return a.with(a.unit().divide(a.value_, b.value_));
  }
  [[gnu::always_inline]] friend Real floor(Real a) {
    return a.with(a.services_->intFloor(a.value_.value));
  }

 private:
  [[gnu::always_inline]] Real with(WorkingValue value) const { return Real(*services_, value); }
  [[gnu::always_inline]] Real with(ExtendedReal value) const { return Real(*services_, value); }
  ArithmeticUnit& unit() const { return services_->arithmetic(); }

  ProgramServices* services_;
  WorkingValue value_;
};

}  // namespace daycount
