#include "runtime/facilityTable.h"

#include "runtime/runtimeErrors.h"

namespace daycount {

FacilityTable::FacilityTable(RuntimeErrors& errors) {
  const Service missingFacility = [&errors](ServiceRegisters&) {
    errors.raiseError(missingFacilityError);
  };
  slots_.fill(missingFacility);
}

void FacilityTable::install(FacilitySlot slot, Service service) {
  const auto index = static_cast<std::size_t>(slot);
  slots_[index] = service;
  included_[index] = true;
}

bool FacilityTable::isMissing(std::uint16_t slot) const {
  return slot >= slotCount || !included_[slot];
}

}  // namespace daycount
