/*
 * Picks the host by whether standard input is a terminal, and takes it down again at the end.
 * Piped input gets a host with no refusal, while a terminal gets one only if a mode can be chosen
 * and the terminal opens; otherwise the host is null and the text beside it says why.
 */
#include "platform/hostSelection.h"

#include <unistd.h>

#include <csignal>

#include "platform/modeChoice.h"
#include "platform/posix/pipePlatform.h"
#include "platform/posix/terminalPlatform.h"

extern "C" char** environ;

namespace daycount::platform {

std::vector<std::string> hostEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers) {
  answers.memoryKib = memoryKib;
  if (!::isatty(STDIN_FILENO)) {
    answers.startMode = mode.value_or(wideMode);
    return {std::make_unique<PipePlatform>(answers, std::move(environment), STDIN_FILENO,
                                           STDOUT_FILENO),
            {}};
  }
  const TerminalSize size = terminalSizeOf(STDIN_FILENO).value_or(unknownSize);
  ModeChoice choice = terminalModeFor(mode, size);
  if (!choice.mode) return {nullptr, std::move(choice.refusal)};
  answers.startMode = *choice.mode;
  std::unique_ptr<Host> host =
      TerminalPlatform::open(answers, std::move(environment), STDIN_FILENO, STDOUT_FILENO, size);
  if (!host) return {nullptr, "the terminal cannot be opened for writing"};
  return {std::move(host), {}};
}

int endHost(std::unique_ptr<Host> host, int exitStatus) {
  // Read before the reset, because the host that holds the signal number is destroyed there.
  const int signal = host ? host->fatalSignal() : 0;
  host.reset();
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // If the signal were still blocked, raise would leave it pending and the program would return
    // exitStatus instead.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
  }
  return exitStatus;
}

}  // namespace daycount::platform
