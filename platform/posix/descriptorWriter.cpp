#include "platform/posix/descriptorWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace daycount::platform {

bool DescriptorWriter::writeSome() {
  if (failed_ || pending() == 0) return true;
  const ssize_t n = ::write(fd_, buffer_.data() + written_, pending());
  if (n > 0) {
    written_ += static_cast<std::size_t>(n);
    if (written_ == buffer_.size()) discard();
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  failed_ = true;
  discard();
  return true;
}

void DescriptorWriter::discard() {
  buffer_.clear();
  written_ = 0;
}

bool DescriptorWriter::flush() {
  while (!failed_ && pending() != 0) {
    if (writeSome()) continue;
    pollfd ready{fd_, POLLOUT, 0};  // someone made the descriptor non-blocking
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) failed_ = true;
  }
  discard();
  return !failed_;
}

}  // namespace daycount::platform
