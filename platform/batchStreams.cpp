#include "platform/batchStreams.h"

#include <algorithm>

namespace daycount::platform {

bool BufferedBatchStreams::openSource(std::string_view name) {
  inputStart_ = inputEnd_ = 0;
  readFailed_ = false;
  atEnd_ = !openBytes(name);
  return !atEnd_;
}

bool BufferedBatchStreams::readLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    const auto begin = input_.begin() + static_cast<std::ptrdiff_t>(inputStart_);
    const auto end = input_.begin() + static_cast<std::ptrdiff_t>(inputEnd_);
    const auto newline = std::find(begin, end, '\n');
    line.append(begin, newline);
    any = any || begin != end;
    if (newline != end) {
      inputStart_ = static_cast<std::size_t>(newline - input_.begin()) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    inputStart_ = inputEnd_ = 0;
    if (atEnd_) return any;
    // The rows so far go out before a read that may wait: a script that
    // writes one request and waits for its row gets it.
    output_->flush();
    const std::ptrdiff_t got = readBytes(input_.data(), input_.size());
    if (got <= 0) {
      atEnd_ = true;
      readFailed_ = got < 0;
      // A line cut off by a failed read is not a request.
      return any && !readFailed_;
    }
    inputEnd_ = static_cast<std::size_t>(got);
  }
}

void BufferedBatchStreams::writeOutput(std::string_view bytes) {
  output_->append(bytes);
  if (output_->pending() >= bufferBytes) output_->flush();
}

void BufferedBatchStreams::flushOutput() { output_->flush(); }

}  // namespace daycount::platform
