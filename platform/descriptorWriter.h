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
  // Room at the end for up to `most` bytes, written from the pointer returned
  // (nullptr once the output has failed) and kept up to `end` by commit(end).
  char* reserve(std::size_t most) {
    if (failed_) return nullptr;
    const std::size_t at = buffer_.size();
    buffer_.resize(at + most);
    return buffer_.data() + at;
  }
  void commit(const char* end) { buffer_.resize(static_cast<std::size_t>(end - buffer_.data())); }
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
