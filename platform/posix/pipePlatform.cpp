#include "platform/posix/pipePlatform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/transcriptLines.h"

namespace daycount::platform {

namespace {

constexpr std::size_t inputBlockBytes = 65536;
constexpr std::size_t outputBlockBytes = 65536;

}  // namespace

PipePlatform::PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment,
                           int inputFd, int outputFd)
    : Host(answers, std::move(environment)),
      inputFd_(inputFd),
      output_(outputFd),
      input_(new std::uint8_t[inputBlockBytes]) {  // not cleared: read() fills what is used
  output_.buffer().reserve(outputBlockBytes + 1024);
}

PipePlatform::~PipePlatform() {
  output_.flush();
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
  if (!finalScreenWritten_) {
    finalScreenWritten_ = true;
    if (!output_.failed()) appendFinalScreen(*this, output_.buffer());
  }
  output_.flush();
  putBackSigpipe();
}

void PipePlatform::writeStandardOutput(std::string_view text) {
  output_.append(text);
  flushIfFull();
}

void PipePlatform::windowScrolling() {
  if (!output_.failed()) appendTranscriptRow(*this, 1, output_.buffer());
  flushIfFull();
}

void PipePlatform::flushIfFull() {
  if (output_.pending() >= outputBlockBytes) output_.flush();
}

std::optional<Key> PipePlatform::readKey() {
  for (;;) {
    Key key;
    if (inputPosition_ < inputFilled_ && !output_.failed() &&
        decoder_.decodeAtOnce(input_[inputPosition_], key)) {
      ++inputPosition_;
      return key;
    }
    if (const auto waiting = decoder_.takeKey()) return waiting;
    if (decoder_.finished() || output_.failed()) return std::nullopt;
    if (inputPosition_ < inputFilled_) {
      decoder_.feed(input_[inputPosition_++]);
      continue;
    }
    output_.flush();  // the prompt is out before the host waits for its answer
    const ssize_t n = ::read(inputFd_, input_.get(), inputBlockBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking: no byte yet is a wait, not the end.
      pollfd ready{inputFd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n <= 0) {
      decoder_.endOfInput();
    } else {
      inputPosition_ = 0;
      inputFilled_ = static_cast<std::size_t>(n);
    }
  }
}

}  // namespace daycount::platform
