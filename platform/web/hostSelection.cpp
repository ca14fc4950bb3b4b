#include "platform/hostSelection.h"

#include "platform/modeChoice.h"
#include "platform/web/pageCalls.h"
#include "platform/web/pagePlatform.h"

namespace daycount::platform {

// The page's address gives the settings: the page's script turns "mode" and
// "memory" into the command line and keeps the rest as environment entries.
std::vector<std::string> hostEnvironment() { return page::environment(); }

// The page lays out whatever grid the mode has, in a font sized to the
// window, so no size refuses a mode and none is chosen from it.
HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers) {
  answers.memoryKib = memoryKib;
  answers.startMode = mode.value_or(wideMode);
  return {std::make_unique<PagePlatform>(answers, std::move(environment)), {}};
}

// The final screen stays on the page; the page offers to run the program again.
int endHost(std::unique_ptr<Host> host, int exitStatus) {
  host.reset();
  page::programEnded(exitStatus);
  return exitStatus;
}

}  // namespace daycount::platform
