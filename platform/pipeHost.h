// Pipe mode, the part every system shares: the host when standard input is
// not a terminal or console. Keys come from the system's input channel, read
// in blocks and decoded as pipe input (KeyDecoder); the screen lives in the
// PC model only, and the output channel receives its transcript, in UTF-8
// glyphs of code page 437:
//   1. each row of the text window at the moment a scroll pushes it off the
//      top of the window;
//   2. at the end (finishTranscript), rows 1 to H of the final screen.
// Each row is one line: its cells from column 1 without its trailing blank
// cells, then "\n" (transcriptLines.h); trailing empty lines of the final
// screen are left out. Refusal messages go to the same channel unchanged.
//
// Output is buffered and written in blocks, and before the host waits for
// input. Once the output fails (a reader that went away, a full disk) nothing
// more is written and the input counts as ended, so the program ends quietly.
// Each system's pipe host says how a block is read and gives the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyDecoder.h"
#include "platform/outputBuffer.h"

namespace daycount::platform {

class PipeHost : public Host {
 public:
  // Output leaves in writes of about a block: once a block's worth is
  // gathered it is written, so no write is larger than a block and a line.
  static constexpr std::size_t outputBlockBytes = 65536;

  PipeHost(const MachineAnswers& answers, std::vector<std::string> environment,
           std::unique_ptr<OutputBuffer> output);
  ~PipeHost() override;

  void writeStandardOutput(std::string_view text) override;
  std::optional<Key> readKey() override;
  void takeTypedKeys(std::uint8_t* into, std::uint16_t most, TypedKeys& typed) override;

 protected:
  void windowScrolling() override;
  // The final screen, once, then everything gathered out; for restoreHandlers.
  void finishTranscript();
  // Everything gathered out now (before a system's host undoes its own set-up).
  // A call of its own, kept apart from the scroll's line, which flushes once a
  // block (bench/README.md).
  [[gnu::noinline]] void flushOutput();

  // Reads the next block of input into `into`, waiting as long as the channel
  // needs; how many bytes came, 0 at the end of input or when it failed.
  virtual std::size_t readInput(std::uint8_t* into, std::size_t capacity) = 0;

 private:
  void flushIfFull();
  // The next key when it is a byte of the block already read that is a key by
  // itself; false, with nothing taken, otherwise.
  bool takeKeyAtOnce(Key& key);
  // The next key through the decoder, reading input as it needs.
  std::optional<Key> decodeKey();

  std::unique_ptr<OutputBuffer> output_;
  KeyDecoder decoder_{KeyInput::pipe};
  std::unique_ptr<std::uint8_t[]> input_;
  // Once the output has failed, inputPosition_ == inputFilled_: the bytes read
  // and not decoded are dropped, so that readKey's common case need not ask.
  std::size_t inputPosition_ = 0;
  std::size_t inputFilled_ = 0;
  bool finalScreenWritten_ = false;
};

}  // namespace daycount::platform
