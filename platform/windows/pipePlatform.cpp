/*
 * Connects PipeHost to two Windows handles, reading input directly and sending output through a
 * HandleWriter. The output code page is changed only for a console, and both restoreHandlers and
 * the destructor put it back.
 */
#include "platform/windows/pipePlatform.h"

#include <algorithm>

#include "platform/windows/handleWriter.h"

namespace daycount::platform {

PipePlatform::PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment,
                           HANDLE input, HANDLE output)
    : PipeHost(answers, std::move(environment), std::make_unique<HandleWriter>(output)),
      input_(input),
      output_(output) {}

PipePlatform::~PipePlatform() {
  // Buffered text goes out before the code page changes back, so a console still reads it as
  // UTF-8.
  flushOutput();
  putBackCodePage();
}

void PipePlatform::installHandlers() {
  DWORD mode = 0;
  // GetConsoleMode fails for a pipe or a file, which leaves the code page alone.
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE || !GetConsoleMode(output_, &mode)) {
    return;
  }
  const UINT codePage = GetConsoleOutputCP();
  if (codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previousCodePage_ = codePage;
}

void PipePlatform::putBackCodePage() {
  if (previousCodePage_ != 0) SetConsoleOutputCP(previousCodePage_);
  // Zero makes a second call do nothing.
  previousCodePage_ = 0;
}

void PipePlatform::restoreHandlers() {
  finishTranscript();
  putBackCodePage();
}

std::size_t PipePlatform::readInput(std::uint8_t* into, std::size_t capacity) {
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return 0;
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  if (!ReadFile(input_, into, asked, &got, nullptr)) return 0;  // ERROR_BROKEN_PIPE: the end
  return got;
}

}  // namespace daycount::platform
