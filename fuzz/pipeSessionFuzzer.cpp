// Fuzz target: the whole program in pipe mode on the in-memory host
// (fuzz/pipeSessionCheck.h).
#include "fuzz/pipeSessionCheck.h"
#include "fuzz/violation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return daycount::fuzzing::stopOnViolation(daycount::fuzzing::checkPipeSession(data, size));
}
