// Buffered output to one of the system's output channels (a descriptor, a
// handle): bytes gather in memory and leave in as few writes as the channel
// takes. A write error (a reader that went away, a full disk, a terminal that
// hung up) ends the output for good: from then on bytes are dropped and
// failed() is true, so the program can end quietly instead of dying or
// retrying forever. Each system's writer says how one write is done.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace daycount::platform {

class OutputBuffer {
 public:
  OutputBuffer() = default;
  virtual ~OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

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

 protected:
  // Writes some of the `count` bytes, waiting as long as the channel needs;
  // how many it took, or 0 when the channel failed for good.
  virtual std::size_t writeSome(const char* bytes, std::size_t count) = 0;

 private:
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace daycount::platform
