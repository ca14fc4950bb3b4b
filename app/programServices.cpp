#include "app/programServices.h"

#include "runtime/programEnd.h"

namespace daycount {

void ProgramServices::beginProgramBody(Site site) {
  ServiceRegisters registers;
  callAt(site, FacilitySlot::beginProgramBody, registers);
}

void ProgramServices::endProgram() {
  ServiceRegisters registers;
  call(FacilitySlot::endProgram, registers);
  throw ProgramEnded{};  // endProgram never comes back; this only satisfies [[noreturn]]
}

void ProgramServices::clearScreen() {
  ServiceRegisters registers;
  call(FacilitySlot::clearScreen, registers);
}

void ProgramServices::writeText(Site site) {
  ServiceRegisters registers;
  callAt(site, FacilitySlot::writeText, registers);
}

void ProgramServices::writeNumber(Site site, ExtendedReal value) {
  ServiceRegisters registers;
  registers.top = value;
  callAt(site, FacilitySlot::writeNumber, registers);
}

void ProgramServices::beginInput(Question question) {
  ServiceRegisters registers;
  registers.word = static_cast<std::uint16_t>(question);
  call(FacilitySlot::beginInput, registers);
}

void ProgramServices::nextStringItem(Site site) {
  ServiceRegisters registers;
  callAt(site, FacilitySlot::nextStringItem, registers);
}

ExtendedReal ProgramServices::nextNumberItem() {
  ServiceRegisters registers;
  call(FacilitySlot::nextNumberItem, registers);
  return registers.top;
}

void ProgramServices::loadVariable(StringHandle handle) {
  ServiceRegisters registers;
  registers.word = handle;
  call(FacilitySlot::loadVariable, registers);
}

void ProgramServices::assignString(Site site, StringHandle& variable) {
  ServiceRegisters registers;
  registers.stringVariable = &variable;
  callAt(site, FacilitySlot::assignString, registers);
}

StringOrder ProgramServices::compareStrings(Site site) {
  ServiceRegisters registers;
  callAt(site, FacilitySlot::compareStrings, registers);
  return static_cast<StringOrder>(registers.order);
}

RealOrder ProgramServices::compareReals(ExtendedReal top, SingleReal variable) {
  ServiceRegisters registers;
  registers.top = top;
  registers.real = variable;
  call(FacilitySlot::compareReals, registers);
  return static_cast<RealOrder>(registers.order);
}

}  // namespace daycount
