// daycount: the command line, the host it runs on, and the program.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/commandLine.h"
#include "app/daycountProgram.h"
#include "platform/hostSelection.h"
#include "runtime/hardwareExtended.h"

int main(int argc, char** argv) {
  using namespace daycount;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::help:
      std::fputs(helpText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::printf("daycount %s\n", DAYCOUNT_VERSION);
      return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "daycount: %s; %s\n", line.error.c_str(), std::string(usageLine).c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }

  platform::MachineAnswers answers;
  answers.coprocessorInstalled = hostHasHardwareExtended();

  platform::HostSelection chosen =
      platform::selectHost(line.mode, line.memoryKib, platform::hostEnvironment(), answers);
  if (!chosen.host) {
    std::fprintf(stderr, "daycount: %s\n", chosen.refusal.c_str());
    return 2;
  }
  const int status = runDaycount(*chosen.host);
  return platform::endHost(std::move(chosen.host), status);
}
