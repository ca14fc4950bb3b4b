#include "platform/outputBuffer.h"

namespace daycount::platform {

bool OutputBuffer::flush() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const std::size_t n = writeSome(buffer_.data() + done, buffer_.size() - done);
    if (n == 0) failed_ = true;
    done += n;
  }
  buffer_.clear();
  return !failed_;
}

}  // namespace daycount::platform
