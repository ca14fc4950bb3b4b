#include "platform/posix/pipePlatform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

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
  sigpipeIgnored_ = false;
}

void PipePlatform::restoreHandlers() {
  finishTranscript();
  putBackSigpipe();
}

std::size_t PipePlatform::readInput(std::uint8_t* into, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(inputFd_, into, capacity);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking: no byte yet is a wait, not the end.
      pollfd ready{inputFd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return 0;
  }
}

}  // namespace daycount::platform
