#include "platform/windows/controlRouting.h"

#include <atomic>

namespace daycount::platform {

namespace {

// How long the system's close handler is kept waiting for the console's
// give-back: the system ends the process after about five seconds anyway.
constexpr DWORD givenBackWaitMs = 4000;

std::atomic<bool> arrived{false};
HANDLE wake = nullptr;
HANDLE consoleBack = nullptr;
bool installed = false;

BOOL WINAPI onControlEvent(DWORD event) {
  arrived.store(true);
  SetEvent(wake);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    WaitForSingleObject(consoleBack, givenBackWaitMs);
  }
  return TRUE;
}

}  // namespace

ControlRouting::ControlRouting() {
  arrived.store(false);
  wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  consoleBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ControlRouting::~ControlRouting() {
  remove();
  givenBack();
  CloseHandle(wake);
  CloseHandle(consoleBack);
  wake = consoleBack = nullptr;
}

bool ControlRouting::install() {
  installed = SetConsoleCtrlHandler(onControlEvent, TRUE) != 0;
  return installed;
}

void ControlRouting::remove() {
  if (installed) SetConsoleCtrlHandler(onControlEvent, FALSE);
  installed = false;
}

HANDLE ControlRouting::wakeEvent() const { return wake; }

bool ControlRouting::eventArrived() const { return arrived.load(); }

void ControlRouting::givenBack() { SetEvent(consoleBack); }

}  // namespace daycount::platform
