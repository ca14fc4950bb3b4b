/*
 * Makes a single write attempt and sorts an empty result into retry, wait or give up.
 */
#include "platform/posix/descriptorWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace daycount::platform {

std::size_t DescriptorWriter::writeOnce(const char* bytes, std::size_t count, NothingTaken& why) {
  const ssize_t n = ::write(fd_, bytes, count);
  if (n > 0) return static_cast<std::size_t>(n);
  if (n < 0 && errno == EINTR) {
    why = NothingTaken::interrupted;
  } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    why = NothingTaken::wouldBlock;
  } else {
    why = NothingTaken::failed;
  }
  return 0;
}

bool DescriptorWriter::waitWritable() {
  pollfd ready{fd_, POLLOUT, 0};
  // A signal that cuts the endless wait short counts as success, since the next write shows
  // whether there is room.
  return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace daycount::platform
