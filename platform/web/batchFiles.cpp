#include "platform/batchStreams.h"

namespace daycount::platform {

// The page has no files and no standard streams to convert from.
std::unique_ptr<BatchStreams> openBatchStreams() { return nullptr; }

}  // namespace daycount::platform
