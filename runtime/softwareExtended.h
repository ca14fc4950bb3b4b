// The arithmetic model in software, for hosts without an 80-bit unit: every
// operation of ExtendedModel computed exactly on integers and rounded once,
// so that its values and sticky flags are those of the 80387 and later with
// every exception masked, bit for bit.
#pragma once

#include <memory>

#include "runtime/extendedReal.h"

namespace daycount {

std::unique_ptr<ExtendedModel> makeSoftwareExtended();

}  // namespace daycount
