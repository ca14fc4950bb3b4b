// Fuzz target: many dates at once on the in-memory streams (fuzz/batchCheck.h).
#include "fuzz/batchCheck.h"
#include "fuzz/violation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return daycount::fuzzing::stopOnViolation(daycount::fuzzing::checkBatch(data, size));
}
