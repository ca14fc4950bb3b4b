#include "runtime/errorMeanings.h"

namespace daycount {

std::string_view errorMeaning(RuntimeErrorCode code) {
  switch (code) {
    case invalidOperationError: return "invalid arithmetic operation";
    case overflowError: return "overflow";
    case poolExhaustedError: return "string memory exhausted";
    case divisionByZeroError: return "division by zero";
    case noHandleLeftError: return "no string handle left";
    case stringTooLongError: return "string too long";
    case storeDamagedError: return "string store damaged";
    case missingFacilityError: return "missing service";
    default: return {};
  }
}

}  // namespace daycount
