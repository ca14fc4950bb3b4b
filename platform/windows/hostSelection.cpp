#include "platform/hostSelection.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/modeChoice.h"
#include "platform/windows/consolePlatform.h"
#include "platform/windows/pipePlatform.h"

namespace daycount::platform {

namespace {

// The C run-time's standard streams in binary from before main: what the
// program writes through them (--help, --version, the usage message) keeps
// its "\n" line ends, byte for byte as on any other system.
const bool standardStreamsInBinary = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace

// The C run-time's own copy of the environment, in the order it was given.
std::vector<std::string> hostEnvironment() {
  std::vector<std::string> environment;
  if (_environ == nullptr) return environment;
  for (char** entry = _environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers) {
  answers.memoryKib = memoryKib;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inputMode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &inputMode)) {
    answers.startMode = mode.value_or(wideMode);
    return {std::make_unique<PipePlatform>(answers, std::move(environment), input, output), {}};
  }
  const HANDLE screen = openConsoleScreen();
  if (screen == INVALID_HANDLE_VALUE) return {nullptr, "the console cannot be opened for writing"};
  const TerminalSize size = consoleWindowSizeOf(screen).value_or(unknownSize);
  ModeChoice choice = terminalModeFor(mode, size);
  if (!choice.mode) {
    CloseHandle(screen);
    return {nullptr, std::move(choice.refusal)};
  }
  answers.startMode = *choice.mode;
  return {std::make_unique<ConsolePlatform>(answers, std::move(environment), input, screen, output),
          {}};
}

// After a control event ended the run, the exit status the system's own
// handler gives a process it ends.
int endHost(std::unique_ptr<Host> host, int exitStatus) {
  const bool ended = host && host->fatalSignal() != 0;
  host.reset();
  return ended ? static_cast<int>(STATUS_CONTROL_C_EXIT) : exitStatus;
}

}  // namespace daycount::platform
