// daycount: the command line, the host it runs on, and the program.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/batchConversion.h"
#include "app/commandLine.h"
#include "app/daycountProgram.h"
#include "app/runOnHost.h"
#include "platform/batchStreams.h"
#include "platform/hostSelection.h"
#include "runtime/hardwareExtended.h"
#include "runtime/startup.h"

namespace {

// Too little memory is answered by the start-up refusal, even where the
// system grants so little that the C++ run-time found none for its own
// reserve: without memory for the exception itself, a failed allocation
// would abort. So a little is set aside first and given back when an
// allocation fails, and the failure is then an exception that can be caught.
constexpr std::size_t failureReserveBytes = 16 * 1024;
void* failureReserve = nullptr;

void giveBackFailureReserve() {
  std::free(failureReserve);
  failureReserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

int refuseForLackOfMemory() {
  const std::string_view refusal = daycount::refusalMessage(daycount::StartupRefusal::memory);
  std::fwrite(refusal.data(), 1, refusal.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace daycount;
  failureReserve = std::malloc(failureReserveBytes);
  if (failureReserve == nullptr) return refuseForLackOfMemory();
  std::set_new_handler(giveBackFailureReserve);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::help: std::fputs(helpText().c_str(), stdout); return 0;
    case CommandLine::Action::version: std::printf("daycount %s\n", DAYCOUNT_VERSION); return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "daycount: %s; %s\n", line.error.c_str(),
                   std::string(usageLine).c_str());
      return 2;
    case CommandLine::Action::run: break;
  }

  platform::MachineAnswers answers;
  answers.coprocessorInstalled = hostHasHardwareExtended();

  try {
    if (line.batch) {
      const std::unique_ptr<platform::BatchStreams> streams = platform::openBatchStreams();
      if (!streams) {
        std::fprintf(stderr, "daycount: --batch is not available here\n");
        return 2;
      }
      answers.memoryKib = line.memoryKib;
      return runGuarded(
          [&] { return runBatch(line.files, *streams, answers, platform::hostEnvironment()); },
          [] {});
    }
    platform::HostSelection chosen =
        platform::selectHost(line.mode, line.memoryKib, platform::hostEnvironment(), answers);
    if (!chosen.host) {
      std::fprintf(stderr, "daycount: %s\n", chosen.refusal.c_str());
      return 2;
    }
    return runOnHost(std::move(chosen.host),
                     [](platform::Platform& host) { return runDaycount(host); });
  } catch (const std::bad_alloc&) {
    // Too little memory for the host itself (the host, if any, is given back by now).
    return refuseForLackOfMemory();
  }
}
