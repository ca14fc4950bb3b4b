// What each run-time error number means, in plain words, for a report that a
// person or a script reads beside the number.
#pragma once

#include <string_view>

#include "runtime/errorCodes.h"

namespace daycount {

// Empty for a number the program never raises.
std::string_view errorMeaning(RuntimeErrorCode code);

}  // namespace daycount
