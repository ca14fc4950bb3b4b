// Buffered output to one of the system's output channels (a descriptor, a
// handle): bytes gather in memory and leave in as few writes as the channel
// takes. A write error (a reader that went away, a full disk, a terminal that
// hung up) ends the output for good: from then on bytes are dropped and
// failed() is true, so the program can end quietly instead of dying or
// retrying forever. Each system's writer says how one write is done and how
// it waits for a channel that takes nothing now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace daycount::platform {

class OutputBuffer {
 public:
  OutputBuffer() = default;
  virtual ~OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(std::string_view bytes);
  void append(char byte);
  // Bytes written in place: room for `count` more at the end of what is
  // gathered, then keep() with the end of what was written there (at most
  // `count` bytes on). Not for an output that failed, which keeps nothing.
  char* room(std::size_t count) {
    if (capacity_ - size_ < count) grow(count);
    return block_.get() + size_;
  }
  void keep(const char* end) { size_ = static_cast<std::size_t>(end - block_.get()); }
  // Room for `count` bytes gathered, made at once.
  void reserve(std::size_t count) {
    if (capacity_ < count) grow(count - size_);
  }
  std::size_t pending() const { return size_ - written_; }

  // Writes everything gathered, waiting as long as the channel needs;
  // false once the output has failed.
  bool flush();
  // One write of what is gathered, for a channel that does not block:
  // false when it takes nothing now, true when it took some or failed.
  bool writeSome();
  // What is gathered is given up (a terminal that no longer reads).
  void discard();
  bool failed() const { return failed_; }

 protected:
  // Why one write took nothing.
  enum class NothingTaken : std::uint8_t { interrupted, wouldBlock, failed };
  // One write of up to `count` bytes: how many it took, or 0 and `why`.
  virtual std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken& why) = 0;
  // Waits until the channel takes bytes again; false when it cannot.
  virtual bool waitWritable() { return true; }

 private:
  // A larger block with room for `count` more bytes, what is gathered copied
  // over: rare, and kept apart from every append (bench/README.md).
  [[gnu::noinline]] void grow(std::size_t count);

  // Not cleared when made: only the bytes below size_ are ever read.
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t written_ = 0;  // of block_, by writes that took only part of it
  bool failed_ = false;
};

}  // namespace daycount::platform
