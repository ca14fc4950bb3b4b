#include "platform/posix/descriptorWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace daycount::platform {

std::size_t DescriptorWriter::writeSome(const char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t n = ::write(fd_, bytes, count);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLOUT, 0};  // someone made the descriptor non-blocking
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return 0;
  }
}

}  // namespace daycount::platform
