#include "platform/outputBuffer.h"

namespace daycount::platform {

bool OutputBuffer::writeSome() {
  if (failed_ || pending() == 0) return true;
  NothingTaken why = NothingTaken::failed;
  const std::size_t n = writeOnce(buffer_.data() + written_, pending(), why);
  if (n > 0) {
    written_ += n;
    if (written_ == buffer_.size()) discard();
    return true;
  }
  if (why == NothingTaken::interrupted) return true;
  if (why == NothingTaken::wouldBlock) return false;
  failed_ = true;
  discard();
  return true;
}

void OutputBuffer::discard() {
  buffer_.clear();
  written_ = 0;
}

bool OutputBuffer::flush() {
  while (!failed_ && pending() != 0) {
    if (writeSome()) continue;
    if (!waitWritable()) failed_ = true;
  }
  discard();
  return !failed_;
}

}  // namespace daycount::platform
