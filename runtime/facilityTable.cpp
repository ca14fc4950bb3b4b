#include "runtime/facilityTable.h"

#include "runtime/runtimeErrors.h"

namespace daycount {

namespace {
constexpr RuntimeErrorCode missingFacilityError = 244;
}

FacilityTable::FacilityTable(RuntimeErrors& errors) {
  const Service missingFacility = [&errors](ServiceRegisters&) {
    errors.raiseError(missingFacilityError);
  };
  slots_.fill(missingFacility);
}

void FacilityTable::install(FacilitySlot slot, Service service) {
  const auto index = static_cast<std::size_t>(slot);
  slots_[index] = std::move(service);
  included_[index] = true;
}

void FacilityTable::call(FacilitySlot slot, ServiceRegisters& registers) const {
  call(static_cast<std::uint16_t>(slot), registers);
}

bool FacilityTable::isMissing(std::uint16_t slot) const {
  return slot >= slotCount || !included_[slot];
}

void FacilityTable::call(std::uint16_t slot, ServiceRegisters& registers) const {
  slots_[slot % slotCount](registers);
}

}  // namespace daycount
