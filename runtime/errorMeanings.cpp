#include "runtime/errorMeanings.h"

namespace daycount {

std::string_view errorMeaning(RuntimeErrorCode code) {
  switch (code) {
    case invalidOperationError: return "invalid arithmetic operation";
    case overflowError: return "overflow";
    case poolExhaustedError: return "string store's memory exhausted";
    case divisionByZeroError: return "division by zero";
    case noHandleLeftError: return "no string handle left";
    case stringTooLongError: return "string too long";
    case storeDamagedError: return "damaged string store";
    case missingFacilityError: return "missing service";
    default: return {};
  }
}

}  // namespace daycount
