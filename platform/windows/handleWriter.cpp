#include "platform/windows/handleWriter.h"

#include <algorithm>

namespace daycount::platform {

std::size_t HandleWriter::writeSome(const char* bytes, std::size_t count) {
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD written = 0;
  if (!WriteFile(handle_, bytes, asked, &written, nullptr)) return 0;
  return written;
}

}  // namespace daycount::platform
