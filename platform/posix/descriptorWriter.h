// Buffered output to a file descriptor (OutputBuffer): a closed pipe's EPIPE,
// a full disk or a terminal that hung up fails it for good; an interrupted
// write is retried, and a descriptor someone made non-blocking is waited on.
#pragma once

#include "platform/outputBuffer.h"

namespace daycount::platform {

class DescriptorWriter final : public OutputBuffer {
 public:
  explicit DescriptorWriter(int fd) : fd_(fd) {}

 protected:
  std::size_t writeSome(const char* bytes, std::size_t count) override;

 private:
  int fd_;
};

}  // namespace daycount::platform
