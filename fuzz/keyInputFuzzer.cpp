// Fuzz target: host input through the key decoder, the line editor and the
// answer conversion (fuzz/keyInputCheck.h).
#include "fuzz/keyInputCheck.h"
#include "fuzz/violation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return daycount::fuzzing::stopOnViolation(daycount::fuzzing::checkKeyInput(data, size));
}
