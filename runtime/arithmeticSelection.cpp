#include "runtime/arithmeticSelection.h"

#include "runtime/hardwareExtended.h"

namespace daycount {

std::unique_ptr<ExtendedModel> makeArithmeticModel(bool hasCoprocessor) {
  (void)hasCoprocessor;
  return makeHardwareExtended();
}

}  // namespace daycount
