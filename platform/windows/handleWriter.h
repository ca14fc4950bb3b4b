// Buffered output to a Windows handle (OutputBuffer), with WriteFile: the
// bytes go out as they are, no line-end translation. A pipe whose reader went
// away, a closed or invalid handle or a full disk fails it for good.
#pragma once

#include <windows.h>

#include "platform/outputBuffer.h"

namespace daycount::platform {

class HandleWriter final : public OutputBuffer {
 public:
  explicit HandleWriter(HANDLE handle) : handle_(handle) {}

 protected:
  std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken& why) override;

 private:
  HANDLE handle_;
};

}  // namespace daycount::platform
