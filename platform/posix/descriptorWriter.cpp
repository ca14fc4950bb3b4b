#include "platform/posix/descriptorWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace daycount::platform {

bool DescriptorWriter::flush() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLOUT, 0};  // someone made the descriptor non-blocking
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) failed_ = true;
    } else {
      failed_ = true;
    }
  }
  buffer_.clear();
  return !failed_;
}

}  // namespace daycount::platform
