/*
 * Chooses between pipe and terminal mode by what standard input is, and fills in the start mode
 * and memory size before a host is built from the answers. A refusal comes back as a null host
 * with its text. At the end of a run the host is destroyed first, and only then may a signal end
 * the process.
 */
#include "platform/hostSelection.h"

#include <unistd.h>

#include <csignal>

#include "platform/pipePlatform.h"
#include "platform/terminalPlatform.h"

namespace daycount::platform {

namespace {

constexpr std::uint8_t wideMode = 3;
constexpr std::uint8_t narrowMode = 1;
constexpr TerminalSize unknownSize{80, 25};

std::string sizeText(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

}  // namespace

ModeChoice terminalModeFor(std::optional<std::uint8_t> requested, TerminalSize terminal) {
  // A requested mode is kept even where a narrower one would fit: 60 x 25 gives mode 1 by itself,
  // but is refused when mode 3 was asked for.
  const std::uint8_t mode =
      requested.value_or(terminal.columns >= columnsOfMode(wideMode) ? wideMode : narrowMode);
  const int columns = columnsOfMode(mode);
  if (terminal.columns >= columns && terminal.rows >= textRows) return {mode, {}};
  std::string why = "the terminal is " + sizeText(terminal.columns, terminal.rows) + "; ";
  why += requested ? "mode " + std::to_string(mode) + " needs at least "
                   : std::string("the program needs at least ");
  return {std::nullopt, why + sizeText(columns, textRows)};
}

HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers) {
  answers.memoryKib = memoryKib;
  // Only standard input is tested, so redirecting the output alone does not bring pipe mode.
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
  std::unique_ptr<PosixHost> host =
      TerminalPlatform::open(answers, std::move(environment), STDIN_FILENO, STDOUT_FILENO, size);
  if (!host) return {nullptr, "the terminal cannot be opened for writing"};
  return {std::move(host), {}};
}

int endHost(std::unique_ptr<PosixHost> host, int exitStatus) {
  // Read before the reset, which destroys the object that knows the signal.
  const int signal = host ? host->fatalSignal() : 0;
  host.reset();
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would only stay pending after raise, and the process would go on to return
    // exitStatus.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
  }
  return exitStatus;
}

}  // namespace daycount::platform
