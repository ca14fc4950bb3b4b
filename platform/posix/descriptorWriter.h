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
  std::size_t pending() const { return buffer_.size() - written_; }

  // Writes everything gathered, waiting as long as the descriptor needs;
  // false once the output has failed.
  bool flush();
  // One write of what is gathered, for a descriptor that does not block:
  // false when it takes nothing now, true when it took some or failed.
  bool writeSome();
  // What is gathered is given up (a terminal that no longer reads).
  void discard();
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string buffer_;
  std::size_t written_ = 0;  // of buffer_, by writes that took only part of it
  bool failed_ = false;
};

}  // namespace daycount::platform
