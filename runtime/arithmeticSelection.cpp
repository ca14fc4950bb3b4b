#include "runtime/arithmeticSelection.h"

#include "runtime/hardwareExtended.h"
#include "runtime/softwareExtended.h"

namespace daycount {

std::unique_ptr<ExtendedModel> makeArithmeticModel(bool hasCoprocessor) {
  // "87=Y" in a build without the hardware path still runs, on the model that
  // gives the hardware's results.
  if (hasCoprocessor && hostHasHardwareExtended()) return makeHardwareExtended();
  return makeSoftwareExtended();
}

}  // namespace daycount
