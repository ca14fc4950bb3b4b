#include "platform/windows/handleWriter.h"

#include <algorithm>

namespace daycount::platform {

// WriteFile blocks until a pipe takes the bytes; anything short of bytes
// taken is a failure.
std::size_t HandleWriter::writeOnce(const char* bytes, std::size_t count, NothingTaken& why) {
  why = NothingTaken::failed;
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD written = 0;
  if (!WriteFile(handle_, bytes, asked, &written, nullptr)) return 0;
  return written;
}

}  // namespace daycount::platform
