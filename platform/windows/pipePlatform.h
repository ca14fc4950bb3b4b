// Pipe mode on Windows (PipeHost): keys read from the standard input handle
// with ReadFile, the transcript written to the standard output handle with
// WriteFile, both as raw bytes (no line-end translation), so the transcript
// is the same, byte for byte, as on any other system. A writer that closed
// its end, a closed or invalid input handle, or a failed read is the end of
// input. When standard output is a console, its output code page is UTF-8
// from installHandlers to restoreHandlers, so that the glyphs read right.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/pipeHost.h"

namespace daycount::platform {

class PipePlatform final : public PipeHost {
 public:
  PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment, HANDLE input,
               HANDLE output);
  ~PipePlatform() override;
  PipePlatform(const PipePlatform&) = delete;
  PipePlatform& operator=(const PipePlatform&) = delete;

  void installHandlers() override;
  void restoreHandlers() override;

 protected:
  std::size_t readInput(std::uint8_t* into, std::size_t capacity) override;

 private:
  void putBackCodePage();

  HANDLE input_;
  HANDLE output_;
  UINT previousCodePage_ = 0;  // 0: not changed
};

}  // namespace daycount::platform
