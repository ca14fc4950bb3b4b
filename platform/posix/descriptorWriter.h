// Buffered output to a file descriptor (OutputBuffer): a closed pipe's EPIPE,
// a full disk or a terminal that hung up fails it for good; an interrupted
// write is tried again, and a descriptor that does not block is waited on
// by flush() (someone made it non-blocking) or left to the caller by
// writeSome().
#pragma once

#include "platform/outputBuffer.h"

namespace daycount::platform {

class DescriptorWriter final : public OutputBuffer {
 public:
  explicit DescriptorWriter(int fd) : fd_(fd) {}

 protected:
  std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken& why) override;
  bool waitWritable() override;

 private:
  int fd_;
};

}  // namespace daycount::platform
