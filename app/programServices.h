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
  ProgramServices(const FacilityTable& table, WorkArea& work, ArithmeticUnit& unit,
                  ServiceRegisters& registers)
      : table_(&table), work_(&work), unit_(&unit), registers_(&registers) {}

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

  ArithmeticUnit& arithmetic() const { return *unit_; }

 private:
  [[gnu::always_inline]] void call(FacilitySlot slot) { table_->call(slot); }
  [[gnu::always_inline]] void callAt(Site site, FacilitySlot slot) {
    work_->returnPoint = static_cast<std::uint16_t>(site);
    call(slot);
  }

  const FacilityTable* table_;
  WorkArea* work_;
  ArithmeticUnit* unit_;
  // The registers the table's services read, kept from call to call as the
  // PC's registers were: each call sets the operands its service reads, and
  // a service reads no other.
  ServiceRegisters* registers_;
};

// Each call stores its operands and return point, then calls the table's slot;
// the calls the dialogue makes most are forced inline (bench/README.md).
inline void ProgramServices::beginProgramBody(Site site) {
  callAt(site, FacilitySlot::beginProgramBody);
}

inline void ProgramServices::clearScreen() { call(FacilitySlot::clearScreen); }

[[gnu::always_inline]] inline void ProgramServices::endLine() { call(FacilitySlot::endLine); }

[[gnu::always_inline]] inline void ProgramServices::writeText(Site site) {
  callAt(site, FacilitySlot::writeText);
}

inline void ProgramServices::writeNumber(Site site, ExtendedReal value) {
  registers_->setTop(value);
  callAt(site, FacilitySlot::writeNumber);
}

inline void ProgramServices::beginInput(Question question) {
  registers_->word = static_cast<std::uint16_t>(question);
  call(FacilitySlot::beginInput);
}

inline void ProgramServices::nextStringItem(Site site) {
  callAt(site, FacilitySlot::nextStringItem);
}

inline ExtendedReal ProgramServices::nextNumberItem() {
  call(FacilitySlot::nextNumberItem);
  return registers_->top;
}

[[gnu::always_inline]] inline void ProgramServices::loadConstant(Site site,
                                                                 std::uint16_t position) {
  registers_->word = position;
  callAt(site, FacilitySlot::loadConstant);
}

[[gnu::always_inline]] inline void ProgramServices::loadVariable(StringHandle handle) {
  registers_->word = handle;
  call(FacilitySlot::loadVariable);
}

inline void ProgramServices::assignString(Site site, StringHandle& variable) {
  registers_->stringVariable = &variable;
  callAt(site, FacilitySlot::assignString);
}

[[gnu::always_inline]] inline StringOrder ProgramServices::compareStrings(Site site) {
  callAt(site, FacilitySlot::compareStrings);
  return static_cast<StringOrder>(registers_->order);
}

[[gnu::always_inline]] inline void ProgramServices::checkArithmetic(Site site) {
  callAt(site, FacilitySlot::checkArithmetic);
}

inline RealOrder ProgramServices::compareReals(ExtendedReal top, SingleReal variable) {
  registers_->setTop(top);
  registers_->real = variable;
  call(FacilitySlot::compareReals);
  return static_cast<RealOrder>(registers_->order);
}

inline ExtendedReal ProgramServices::intFloor(ExtendedReal value) {
  registers_->setTop(value);
  call(FacilitySlot::intFloor);
  return registers_->top;
}

// A working value of an expression: the operators run on the arithmetic unit,
// each rounding to the 64-bit significand, in the order C++ groups them.
// A Real keeps the small integer an integer operation gave, so the next
// operation need not decode it; the operators are forced inline so that a
// statement's chain of integer operations keeps it (bench/README.md).
class Real {
 public:
  Real(ProgramServices& services, ExtendedReal value) : services_(&services), value_{value} {}
  Real(ProgramServices& services, WorkingValue value) : services_(&services), value_(value) {}

  ExtendedReal value() const { return value_.value(); }
  WorkingValue workingValue() const { return value_; }

  // The operands are the results of the unit's operations just before.
  [[gnu::always_inline]] friend Real operator+(Real a, Real b) {
    return a.with(a.unit().add(a.value_, b.value_, Operands::justGiven));
  }
  [[gnu::always_inline]] friend Real operator-(Real a, Real b) {
    return a.with(a.unit().subtract(a.value_, b.value_, Operands::justGiven));
  }
  [[gnu::always_inline]] friend Real operator*(Real a, Real b) {
    return a.with(a.unit().multiply(a.value_, b.value_, Operands::justGiven));
  }
  [[gnu::always_inline]] friend Real operator/(Real a, Real b) {
    return a.with(a.unit().divide(a.value_, b.value_, Operands::justGiven));
  }
  [[gnu::always_inline]] friend Real floor(Real a) {
    return a.with(a.services_->intFloor(a.value_.value()));
  }

 private:
  Real with(WorkingValue value) const { return Real(*services_, value); }
  [[gnu::always_inline]] Real with(ExtendedReal value) const { return Real(*services_, value); }
  ArithmeticUnit& unit() const { return services_->arithmetic(); }

  ProgramServices* services_;
  WorkingValue value_;
};

}  // namespace daycount
