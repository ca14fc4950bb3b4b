// Buffered output to a file descriptor: bytes gather in memory and leave in as
// few write() calls as the descriptor takes. A write error (a closed pipe's
// EPIPE, a full disk, a terminal that hung up) ends the output for good: from
// then on bytes are dropped and failed() is true, so the program can end
// quietly instead of dying of SIGPIPE or retrying forever.
#pragma once

#include <string>
#include <string_view>

namespace daycount::platform {

class DescriptorWriter {
 public:
  explicit DescriptorWriter(int fd) : fd_(fd) {}

  void append(std::string_view bytes) {
    if (!failed_) buffer_.append(bytes);
  }
  void append(char byte) {
    if (!failed_) buffer_.push_back(byte);
  }
  std::string& buffer() { return buffer_; }
  std::size_t pending() const { return buffer_.size(); }

  // Writes everything gathered; false once the output has failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace daycount::platform
