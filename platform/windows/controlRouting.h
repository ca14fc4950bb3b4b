// The console's control events (Ctrl+C or Ctrl+Break, typed or sent from outside, the
// window closed, logoff, shutdown) routed into the main flow, as signals are on
// a POSIX host. The handler, which the system runs on a thread of its own, only
// records the event and sets the wake event, so that the key wait wakes up and
// the main flow ends the program as at the end of input; nothing is drawn or
// given back from the handler. For close, logoff and shutdown the system ends
// the process once the handler returns, so the handler first waits (a few
// seconds at most) until the main flow says that the console is given back.
//
// One routing exists at a time (the handler reaches it through globals).
#pragma once

#include <windows.h>

namespace daycount::platform {

class ControlRouting {
 public:
  ControlRouting();
  ~ControlRouting();
  ControlRouting(const ControlRouting&) = delete;
  ControlRouting& operator=(const ControlRouting&) = delete;

  // Routes the events from now on; false when the system refused.
  bool install();
  void remove();

  // Set when an event arrived.
  HANDLE wakeEvent() const;
  bool eventArrived() const;
  // The console has its modes back: a handler waiting for that may return.
  void givenBack();
};

}  // namespace daycount::platform
