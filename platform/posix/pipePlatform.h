// Pipe mode: the host when standard input is not a terminal. Keys come from
// an input descriptor, read in blocks and decoded as pipe input (KeyDecoder);
// the screen lives in the PC model only, and the output descriptor receives
// its transcript, in UTF-8 glyphs of code page 437:
//   1. each row of the text window at the moment a scroll pushes it off the
//      top of the window;
//   2. at the end (restoreHandlers), rows 1 to H of the final screen.
// Each row is one line: its cells from column 1 without its trailing blank
// cells, then "\n" (transcriptLines.h); trailing empty lines of the final screen
// are left out. Refusal messages go to the same descriptor unchanged.
//
// Output is buffered and written in blocks, and before the host waits for
// input. An input descriptor left non-blocking is waited on, not taken as
// ended when it has no byte yet. SIGPIPE is ignored from installHandlers to
// restoreHandlers; once the output fails (a reader that went away, a full
// disk) nothing more is written and the input counts as ended, so the
// program ends quietly.
#pragma once

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/descriptorWriter.h"
#include "platform/keyDecoder.h"
#include "platform/host.h"

namespace daycount::platform {

class PipePlatform final : public Host {
 public:
  PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment, int inputFd,
               int outputFd);
  ~PipePlatform() override;
  PipePlatform(const PipePlatform&) = delete;
  PipePlatform& operator=(const PipePlatform&) = delete;

  void writeStandardOutput(std::string_view text) override;
  std::optional<Key> readKey() override;
  void installHandlers() override;
  void restoreHandlers() override;

 protected:
  void windowScrolling() override;

 private:
  void flushIfFull();
  void putBackSigpipe();

  int inputFd_;
  DescriptorWriter output_;
  KeyDecoder decoder_{KeyInput::pipe};
  std::unique_ptr<std::uint8_t[]> input_;
  std::size_t inputPosition_ = 0;
  std::size_t inputFilled_ = 0;
  struct sigaction previousSigpipe_ {};
  bool sigpipeIgnored_ = false;
  bool finalScreenWritten_ = false;
};

}  // namespace daycount::platform
