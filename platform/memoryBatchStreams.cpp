/*
 * Serves named strings as input and gathers flushed output in a string that the base's writer
 * owns.
 */
#include "platform/memoryBatchStreams.h"

#include <algorithm>

namespace daycount::platform {

namespace {

class StringWriter final : public OutputBuffer {
 public:
  std::string text;

 protected:
  std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken&) override {
    text.append(bytes, count);
    return count;
  }
};

std::unique_ptr<OutputBuffer> stringWriter(std::string*& text) {
  auto writer = std::make_unique<StringWriter>();
  text = &writer->text;
  return writer;
}

}  // namespace

// output_ is set while the base is built, before the members' turn, so it must have no
// initializer: one would overwrite it.
MemoryBatchStreams::MemoryBatchStreams() : BufferedBatchStreams(stringWriter(output_)) {}

bool MemoryBatchStreams::openBytes(std::string_view name) {
  const auto found = sources_.find(name);
  open_ = found == sources_.end() ? nullptr : &found->second;
  position_ = 0;
  return open_ != nullptr;
}

// A few bytes at a time, so that lines cross the buffer's refills.
std::ptrdiff_t MemoryBatchStreams::readBytes(char* into, std::size_t size) {
  // A 20-byte source comes as 7, 7, 6 and then 0 bytes when size allows 7.
  const std::size_t count = std::min({size, open_->size() - position_, std::size_t{7}});
  std::copy_n(open_->data() + position_, count, into);
  position_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace daycount::platform
