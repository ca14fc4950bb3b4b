/*
 * Gathers bytes in one growing block and passes them to writeOnce, which may take only part. What
 * is pending lies from written_ to size_; both return to 0 once all is out, so the block is
 * reused.
 */
#include "platform/outputBuffer.h"

#include <algorithm>
#include <cstring>

namespace daycount::platform {

void OutputBuffer::append(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::append(char byte) {
  if (failed_) return;
  *room(1) = byte;
  ++size_;
}

void OutputBuffer::grow(std::size_t count) {
  // At least doubled, so small appends seldom copy: one byte beyond a full 100 makes 200.
  const std::size_t capacity = std::max(size_ + count, 2 * capacity_);
  std::unique_ptr<char[]> block(new char[capacity]);
  if (size_ != 0) std::memcpy(block.get(), block_.get(), size_);
  block_ = std::move(block);
  capacity_ = capacity;
}

bool OutputBuffer::writeSome() {
  if (failed_ || pending() == 0) return true;
  NothingTaken why = NothingTaken::failed;
  const std::size_t n = writeOnce(block_.get() + written_, pending(), why);
  if (n > 0) {
    written_ += n;
    if (written_ == size_) discard();
    return true;
  }
  // Counts as progress, so flush tries again without waiting.
  if (why == NothingTaken::interrupted) return true;
  if (why == NothingTaken::wouldBlock) return false;
  failed_ = true;
  discard();
  return true;
}

void OutputBuffer::discard() {
  size_ = 0;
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
