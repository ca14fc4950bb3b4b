#include "platform/hostSelection.h"

#include <algorithm>

#include "platform/modeChoice.h"
#include "platform/web/pageCalls.h"
#include "platform/web/pagePlatform.h"

namespace daycount::platform {

// The page's address gives the settings: the page's script turns "mode" and
// "memory" into the command line and keeps the rest as environment entries.
std::vector<std::string> hostEnvironment() { return page::environment(); }

// The page lays out whatever grid the mode has, in a font sized to the
// window, so no size refuses a mode. Without --mode the start mode is the
// one a terminal as wide as the window's readable columns would get: 80
// columns that would be drawn too small to read start in mode 1, the
// narrowest there is, however narrow the window.
HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers) {
  answers.memoryKib = memoryKib;
  const int narrowest = columnsOfMode(narrowMode);
  const TerminalSize readable{std::max(page::readableColumns(), narrowest), textRows};
  answers.startMode = mode ? *mode : *terminalModeFor(std::nullopt, readable).mode;
  return {std::make_unique<PagePlatform>(answers, std::move(environment)), {}};
}

// The final screen stays on the page; the page offers to run the program again.
int endHost(std::unique_ptr<Host> host, int exitStatus) {
  host.reset();
  page::programEnded(exitStatus);
  return exitStatus;
}

}  // namespace daycount::platform
