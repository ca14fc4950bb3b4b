#include "app/programServices.h"

#include "runtime/programEnd.h"

namespace daycount {

void ProgramServices::endProgram() {
  call(FacilitySlot::endProgram);
  throw ProgramEnded{};  // endProgram never comes back; this only satisfies [[noreturn]]
}

}  // namespace daycount
