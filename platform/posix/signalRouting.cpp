#include "platform/posix/signalRouting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace daycount::platform {

namespace {

volatile std::sig_atomic_t received[NSIG];
int wakeWrite = -1;

extern "C" void recordSignal(int signal) {
  const int savedErrno = errno;
  if (signal > 0 && signal < NSIG) received[signal] = 1;
  // A continue cancels a stop not yet acted on: the system has dropped that
  // stop by now, and the program must not keep it alive in its own record.
  if (signal == SIGCONT) received[SIGTSTP] = 0;
  // And a stop makes an earlier continue old news: only a continue after the
  // latest stop may cancel it.
  if (signal == SIGTSTP) received[SIGCONT] = 0;
  const char byte = 1;
  // A full pipe already wakes the wait; the lost byte does not matter.
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

struct sigaction recordingAction() {
  struct sigaction action {};
  action.sa_handler = recordSignal;
  // A stop and a continue are recorded one after the other, in the order they came.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  return action;
}

}  // namespace

SignalRouting::SignalRouting() {
  int ends[2];
  if (::pipe(ends) != 0) return;
  for (const int fd : ends) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakeRead_ = ends[0];
  wakeWrite = ends[1];
  for (auto& flag : received) flag = 0;
}

SignalRouting::~SignalRouting() {
  restore();
  if (wakeRead_ >= 0) {
    ::close(wakeRead_);
    ::close(wakeWrite);
    wakeWrite = -1;
  }
}

void SignalRouting::route(int signal, bool unlessIgnored) {
  struct sigaction before {};
  if (::sigaction(signal, nullptr, &before) != 0) return;
  if (unlessIgnored && before.sa_handler == SIG_IGN) return;
  const struct sigaction action = recordingAction();
  if (::sigaction(signal, &action, nullptr) == 0) previous_.push_back({signal, before});
}

void SignalRouting::restore() {
  // Newest first, so that a signal routed twice ends with the action it had before the first.
  while (!previous_.empty()) {
    ::sigaction(previous_.back().signal, &previous_.back().action, nullptr);
    previous_.pop_back();
  }
}

void SignalRouting::drainWakeUps() {
  char bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

bool SignalRouting::take(int signal) {
  if (received[signal] == 0) return false;
  // A flag holds no count, so several arrivals before this point are taken as one.
  received[signal] = 0;
  return true;
}

bool SignalRouting::anyReceived() const {
  for (const Previous& routed : previous_) {
    if (received[routed.signal] != 0) return true;
  }
  return false;
}

// The stop is made pending first, with SIGTSTP blocked, and the record of a
// continue read only then: a continue that came before that point is in the
// record, and one that comes after it makes the system drop the pending stop.
// So a continue at any moment after the stop was taken cancels it.
void SignalRouting::stopProcess() {
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &stopOnly, &before);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTSTP, &byDefault, nullptr);
  ::raise(SIGTSTP);
  if (received[SIGCONT] != 0) {
    // Ignoring a signal drops it where it is pending.
    struct sigaction ignored = byDefault;
    ignored.sa_handler = SIG_IGN;
    ::sigaction(SIGTSTP, &ignored, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  const struct sigaction action = recordingAction();
  ::sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace daycount::platform
