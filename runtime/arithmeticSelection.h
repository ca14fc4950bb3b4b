// Which arithmetic model runs the program: the hardware 80-bit unit when start-up
// decided there is a coprocessor and this build has the hardware path, the
// software model otherwise. Both give the same results bit for bit.
#pragma once

#include <memory>

#include "runtime/extendedReal.h"

namespace daycount {

std::unique_ptr<ExtendedModel> makeArithmeticModel(bool hasCoprocessor);

}  // namespace daycount
