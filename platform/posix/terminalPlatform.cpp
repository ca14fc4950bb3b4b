#include "platform/posix/terminalPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace daycount::platform {

namespace {

constexpr std::size_t inputBlockBytes = 4096;
constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Ending on a signal, the last screen bytes get this long to leave before a
// terminal that does not read them loses them.
constexpr std::chrono::milliseconds endingGrace{200};
// While keys keep coming faster than they are drawn (a paste), the screen is
// drawn once a frame at least, not after every block of keys.
constexpr std::chrono::milliseconds frameTime{16};

// ISIG stays as the user has it: the terminal's interrupt, quit and suspend
// characters (stty's intr, quit, susp) send their signals, as in every
// terminal program, and one the user disabled is a byte like any other.
// NOFLSH: those signals throw away neither typed-ahead keys nor screen bytes
// still on their way.
termios rawModeOf(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  mode.c_lflag |= NOFLSH;
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

std::optional<TerminalSize> terminalSizeOf(int terminalFd) {
  winsize size{};
  if (::ioctl(terminalFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(const MachineAnswers& answers,
                                                         std::vector<std::string> environment,
                                                         int terminalFd, int standardOutputFd,
                                                         TerminalSize size) {
  const char* name = ::ttyname(terminalFd);
  int screenFd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
  if (screenFd < 0) screenFd = ::fcntl(terminalFd, F_DUPFD_CLOEXEC, 0);
  if (screenFd < 0 || (::fcntl(screenFd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    if (screenFd >= 0) ::close(screenFd);
    return nullptr;
  }
  return std::unique_ptr<TerminalPlatform>(new TerminalPlatform(
      answers, std::move(environment), terminalFd, screenFd, standardOutputFd, size));
}

TerminalPlatform::TerminalPlatform(const MachineAnswers& answers,
                                   std::vector<std::string> environment, int terminalFd,
                                   int screenFd, int standardOutputFd, TerminalSize size)
    : Host(answers, std::move(environment)),
      terminalFd_(terminalFd),
      screenFd_(screenFd),
      screen_(screenFd),
      standardOutput_(standardOutputFd),
      standardOutputFd_(standardOutputFd),
      renderer_(size),
      input_(inputBlockBytes) {}

TerminalPlatform::~TerminalPlatform() {
  runUndoPath();
  ::close(screenFd_);
}

// ---- the undo path ---------------------------------------------------------

void TerminalPlatform::installHandlers() {
  // A fatal signal from now on is recorded, not obeyed, until the terminal is back.
  for (const int signal : fatalSignals) signals_.route(signal, true);
  signals_.route(SIGTSTP, true);
  signals_.route(SIGCONT, false);
  signals_.route(SIGWINCH, false);
  undoPath_.push_back([this] { signals_.restore(); });
  // Screen output never blocks: a terminal that stopped reading must not keep
  // a terminating signal from taking effect (sendScreen waits in poll instead).
  const int screenFlags = ::fcntl(screenFd_, F_GETFL);
  if (screenFlags >= 0 && ::fcntl(screenFd_, F_SETFL, screenFlags | O_NONBLOCK) == 0) {
    undoPath_.push_back([this, screenFlags] { ::fcntl(screenFd_, F_SETFL, screenFlags); });
  }
  haveOriginalMode_ = ::tcgetattr(terminalFd_, &original_) == 0;
  if (enterRawMode()) undoPath_.push_back([this] { leaveRawMode(); });
  undoPath_.push_back([this] { giveBackScreen(); });
}

void TerminalPlatform::restoreHandlers() {
  noteFatalSignals();
  runUndoPath();
}

void TerminalPlatform::runUndoPath() {
  while (!undoPath_.empty()) {
    const std::function<void()> step = std::move(undoPath_.back());
    undoPath_.pop_back();
    step();
  }
}

// Only ever derived from the mode the terminal had at start, never from nothing.
bool TerminalPlatform::enterRawMode() {
  if (!haveOriginalMode_) return false;
  const termios raw = rawModeOf(original_);
  return ::tcsetattr(terminalFd_, TCSANOW, &raw) == 0;
}

// TCSADRAIN: the last screen bytes are still taken in raw mode (no output
// processing); typed-ahead input stays for the shell. Ending on a signal,
// TCSANOW: a terminal that stopped reading would never drain.
void TerminalPlatform::leaveRawMode() {
  if (haveOriginalMode_) {
    ::tcsetattr(terminalFd_, fatalSignal_ != 0 ? TCSANOW : TCSADRAIN, &original_);
  }
}

// ---- the screen ------------------------------------------------------------

void TerminalPlatform::windowScrolling() { renderer_.windowScrolled(); }

void TerminalPlatform::flushScreen() {
  renderer_.update(screenImageOf(*this), frame_);
  sendFrame();
  sendScreen(false);
  lastDraw_ = std::chrono::steady_clock::now();
}

// The renderer's bytes join what the screen has gathered; a screen that
// failed takes none, so that nothing is left waiting to be sent.
void TerminalPlatform::sendFrame() {
  screen_.append(frame_);
  frame_.clear();
}

// Waits for the terminal to take the screen's bytes, and for signals at the
// same time: a terminating one stops the wait at once, the bytes kept for the
// end; at the end (`ending`) they get endingGrace more and are then dropped.
void TerminalPlatform::sendScreen(bool ending) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  while (screen_.pending() != 0) {
    if (screen_.writeSome()) continue;
    int timeout = -1;
    if (fatalSignal_ != 0) {
      if (!ending) return;
      const auto now = std::chrono::steady_clock::now();
      if (!deadline) deadline = now + endingGrace;
      if (now >= *deadline) {
        screen_.discard();
        return;
      }
      timeout =
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
    }
    pollfd ready[2] = {{screenFd_, POLLOUT, 0}, {signals_.wakeDescriptor(), POLLIN, 0}};
    if (::poll(ready, 2, timeout) > 0 && (ready[1].revents & POLLIN)) {
      signals_.drainWakeUps();  // the other signals stay recorded for the key wait
      noteFatalSignals();
    }
  }
}

// Even a run that never waited for a key gets its screen drawn; a start-up
// refusal, which wrote nothing there, leaves the terminal as it was, but for
// the line end after the refusal when it went to a terminal.
void TerminalPlatform::giveBackScreen() {
  if (!videoMemoryWritten()) {
    if (standardOutputLineOpen_) {
      standardOutput_.append("\r\n");
      standardOutput_.flush();
      standardOutputLineOpen_ = false;
    }
    return;
  }
  takeResize();  // the end comes for the terminal's size as it is now
  renderer_.release(screenImageOf(*this), frame_);
  sendFrame();
  sendScreen(true);
}

void TerminalPlatform::writeStandardOutput(std::string_view text) {
  standardOutput_.append(text);
  standardOutput_.flush();
  if (!text.empty() && ::isatty(standardOutputFd_)) standardOutputLineOpen_ = text.back() != '\n';
}

// ---- keys and signals ------------------------------------------------------

std::optional<Key> TerminalPlatform::readKey() {
  for (;;) {
    actOnSignals();
    if (fatalSignal_ != 0) return std::nullopt;
    if (const auto key = decoder_.takeKey()) return key;
    if (decoder_.finished()) return std::nullopt;
    if (inputPosition_ < inputFilled_) {
      decoder_.feed(input_[inputPosition_++]);
      continue;
    }
    if (!keysWaiting() || std::chrono::steady_clock::now() - lastDraw_ >= frameTime) {
      flushScreen();
    }
    if (fatalSignal_ == 0) waitForInput();
  }
}

bool TerminalPlatform::keysWaiting() const {
  pollfd ready{terminalFd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);
}

void TerminalPlatform::waitForInput() {
  const std::optional<std::uint32_t> escWait = decoder_.msUntilEscTimeout();
  pollfd ready[2] = {{terminalFd_, POLLIN, 0}, {signals_.wakeDescriptor(), POLLIN, 0}};
  const auto start = std::chrono::steady_clock::now();
  // A signal that came while the screen was sent has its wake-up drained already.
  const int timeout = signals_.anyReceived() ? 0 : escWait ? static_cast<int>(*escWait) : -1;
  const int count = ::poll(ready, 2, timeout);
  const auto waited = std::chrono::steady_clock::now() - start;
  if (count > 0 && (ready[1].revents & POLLIN)) signals_.drainWakeUps();
  if (count > 0 && ready[0].revents != 0) {
    const ssize_t n = ::read(terminalFd_, input_.data(), input_.size());
    if (n > 0) {
      inputPosition_ = 0;
      inputFilled_ = static_cast<std::size_t>(n);
      return;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      decoder_.endOfInput();  // the terminal hung up
      return;
    }
  }
  decoder_.tick(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
}

void TerminalPlatform::noteFatalSignals() {
  for (const int signal : fatalSignals) {
    if (signals_.take(signal) && fatalSignal_ == 0) fatalSignal_ = signal;
  }
}

void TerminalPlatform::actOnSignals() {
  noteFatalSignals();
  if (signals_.take(SIGTSTP)) suspend();
  if (signals_.take(SIGCONT)) {
    enterRawMode();
    renderer_.invalidate();
  }
  takeResize();
}

void TerminalPlatform::takeResize() {
  if (signals_.take(SIGWINCH)) {
    if (const auto size = terminalSizeOf(terminalFd_)) renderer_.resize(*size);
  }
}

void TerminalPlatform::suspend() {
  giveBackScreen();
  leaveRawMode();
  signals_.stopProcess();
  enterRawMode();
  renderer_.invalidate();
}

}  // namespace daycount::platform
