/*
 * Gives PipeHost its keys from one descriptor and its output through a DescriptorWriter on
 * another, with SIGPIPE's earlier disposition saved by installHandlers and put back once.
 */
#include "platform/posix/pipePlatform.h"

#include "platform/posix/descriptorReader.h"
#include "platform/posix/descriptorWriter.h"

namespace daycount::platform {

PipePlatform::PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment,
                           int inputFd, int outputFd)
    : PipeHost(answers, std::move(environment), std::make_unique<DescriptorWriter>(outputFd)),
      inputFd_(inputFd) {}

// On a way out that skipped restoreHandlers, the last bytes still leave while
// SIGPIPE is ignored.
PipePlatform::~PipePlatform() {
  flushOutput();
  putBackSigpipe();
}

void PipePlatform::installHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigpipeIgnored_ = sigaction(SIGPIPE, &ignore, &previousSigpipe_) == 0;
}

void PipePlatform::putBackSigpipe() {
  if (sigpipeIgnored_) sigaction(SIGPIPE, &previousSigpipe_, nullptr);
  // After restoreHandlers, the destructor's call finds this false and changes nothing.
  sigpipeIgnored_ = false;
}

void PipePlatform::restoreHandlers() {
  // Runs while SIGPIPE is still ignored, so a write to a closed pipe here returns EPIPE.
  finishTranscript();
  putBackSigpipe();
}

std::size_t PipePlatform::readInput(std::uint8_t* into, std::size_t capacity) {
  const ssize_t n = readWaiting(inputFd_, into, capacity);
  // End of input (0) and a failed read (-1) both come back as 0.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace daycount::platform
