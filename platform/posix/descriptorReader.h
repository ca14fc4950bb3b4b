// One read of a descriptor that waits for its bytes, for every reader of
// standard input and the named files.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace daycount::platform {

// The bytes read (0 at the end), or -1 on a failure. An interrupted read is
// tried again, and a descriptor someone made non-blocking (the flag belongs to
// the open pipe, which the program shares with whoever started it) is waited
// on: no byte yet is a wait, not the end or a failure.
inline ssize_t readWaiting(int fd, void* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return -1;
  }
}

}  // namespace daycount::platform
