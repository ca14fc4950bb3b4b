#include "platform/pipeHost.h"

#include <algorithm>

#include "platform/fastPaths.h"
#include "platform/transcriptLines.h"

namespace daycount::platform {

namespace {

constexpr std::size_t inputBlockBytes = 65536;

}  // namespace

PipeHost::PipeHost(const MachineAnswers& answers, std::vector<std::string> environment,
                   std::unique_ptr<OutputBuffer> output)
    : Host(answers, std::move(environment)),
      output_(std::move(output)),
      input_(new std::uint8_t[inputBlockBytes]) {  // not cleared: a read fills what is used
  output_->reserve(outputBlockBytes + transcriptLineBytes);
}

PipeHost::~PipeHost() { output_->flush(); }

void PipeHost::finishTranscript() {
  if (!finalScreenWritten_) {
    finalScreenWritten_ = true;
    if (!output_->failed()) {
      std::string screen;
      appendFinalScreen(*this, screen);
      output_->append(screen);
    }
  }
  flushOutput();
}

void PipeHost::flushOutput() {
  if (!output_->flush()) inputPosition_ = inputFilled_;
}

void PipeHost::writeStandardOutput(std::string_view text) {
  output_->append(text);
  flushIfFull();
}

// The line is written in place: the block has room for one whenever it is
// not full, and it is flushed once full, so it never grows past a block and a
// line. The row's scan and glyphs are made within this call (bench/README.md).
[[gnu::flatten]] void PipeHost::windowScrolling() {
  if (!output_->failed())
    output_->keep(writeTranscriptRow(*this, 1, output_->room(transcriptLineBytes)));
  flushIfFull();
}

void PipeHost::flushIfFull() {
  if (output_->pending() >= outputBlockBytes) flushOutput();
}

// Most keys are a byte of the block already read that is a key by itself:
// that one is taken at once, the rest through the decoder step by step.
inline bool PipeHost::takeKeyAtOnce(Key& key) {
  if (inputPosition_ < inputFilled_ && decoder_.decodeAtOnce(input_[inputPosition_], key)) {
    ++inputPosition_;
    return true;
  }
  return false;
}

std::optional<Key> PipeHost::readKey() {
  if constexpr (fastPaths) {
    Key key;
    if (takeKeyAtOnce(key)) return key;
  }
  return decodeKey();
}

// Only from the block already read: a typed answer mostly arrives in one block
// with its line end, which is then the key after the bytes. Without the fast
// paths the host reads its keys one at a time and takes none here.
void PipeHost::takeTypedKeys(std::uint8_t* into, std::uint16_t most, TypedKeys& typed) {
  if constexpr (!fastPaths) {
    typed = {};
    return;
  }
  const std::size_t count = std::min<std::size_t>(most, inputFilled_ - inputPosition_);
  const std::size_t taken = decoder_.decodeTypedRun(input_.get() + inputPosition_, count, into);
  inputPosition_ += taken;
  typed.bytes = static_cast<std::uint16_t>(taken);
  typed.keyAfter = takeKeyAtOnce(typed.key);
}

std::optional<Key> PipeHost::decodeKey() {
  for (;;) {
    if (const auto waiting = decoder_.takeKey()) return waiting;
    if (decoder_.finished() || output_->failed()) return std::nullopt;
    if (inputPosition_ < inputFilled_) {
      decoder_.feed(input_[inputPosition_++]);
      continue;
    }
    flushOutput();  // the prompt is out before the host waits for its answer
    const std::size_t n = readInput(input_.get(), inputBlockBytes);
    if (n == 0) {
      decoder_.endOfInput();
    } else if (!output_->failed()) {  // else dropped, as flushOutput drops
      inputPosition_ = 0;
      inputFilled_ = n;
    }
  }
}

}  // namespace daycount::platform
