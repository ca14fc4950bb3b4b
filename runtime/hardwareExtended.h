// The arithmetic model on the host's own 80-bit unit: x86 `long double`, run
// under explicit control words with every exception masked in hardware (no
// traps), the sticky flags read back after each operation.
#pragma once

#include <memory>

#include "runtime/extendedReal.h"

namespace daycount {

// True when this build has the hardware path and the host runs it.
bool hostHasHardwareExtended();

// The hardware model; only call when hostHasHardwareExtended().
std::unique_ptr<ExtendedModel> makeHardwareExtended();

}  // namespace daycount
