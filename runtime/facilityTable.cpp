/*
 * Fills all slots with copies of one callable holding a reference to errors, which must therefore
 * outlive the table.
 */
#include "runtime/facilityTable.h"

#include "runtime/runtimeErrors.h"

namespace daycount {

FacilityTable::FacilityTable(RuntimeErrors& errors) {
  const Service missingFacility = [&errors] { errors.raiseError(missingFacilityError); };
  slots_.fill(missingFacility);
}

void FacilityTable::install(FacilitySlot slot, Service service) {
  slots_[static_cast<std::size_t>(slot)] = service;
}

}  // namespace daycount
