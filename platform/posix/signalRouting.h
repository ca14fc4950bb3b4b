// The signals of terminal mode, routed into the main flow. A handler only
// records its signal and writes one byte to a self-pipe, so that the key wait
// (poll on the terminal and the pipe's read end) wakes up and the main flow
// acts on it; nothing is ever drawn or given back from inside a handler.
//
// One routing exists at a time (handlers reach it through a global). Every
// disposition it changes is put back by restore() or the destructor.
#pragma once

#include <csignal>
#include <vector>

namespace daycount::platform {

class SignalRouting {
 public:
  SignalRouting();
  ~SignalRouting();
  SignalRouting(const SignalRouting&) = delete;
  SignalRouting& operator=(const SignalRouting&) = delete;

  // Records `signal` from now on. With `unlessIgnored`, a signal that the
  // process was started ignoring (nohup, a background job) stays ignored.
  void route(int signal, bool unlessIgnored);
  // Puts back every disposition changed, the last changed first.
  void restore();

  // Readable when a routed signal arrived; drainWakeUps() empties it.
  int wakeDescriptor() const { return wakeRead_; }
  void drainWakeUps();
  // Whether `signal` arrived since the last take.
  bool take(int signal);
  // Whether any routed signal arrived that was not taken yet.
  bool anyReceived() const;

  // Stops the process as SIGTSTP's default action does, and returns after
  // SIGCONT with SIGTSTP routed again; at once when a SIGCONT is recorded
  // and not taken yet. A SIGCONT also drops a SIGTSTP recorded and not yet
  // taken: the stop it asked for is over before it began.
  void stopProcess();

 private:
  struct Previous {
    int signal;
    struct sigaction action;
  };
  std::vector<Previous> previous_;
  int wakeRead_ = -1;
};

}  // namespace daycount::platform
