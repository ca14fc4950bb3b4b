/*
 * Turns a run's outcome into an exit status, with two closures sharing one host pointer: one runs
 * the program and ends the host, the other drops it after an exception.
 */
#include "app/runOnHost.h"

#include <exception>
#include <new>

#include "platform/hostSelection.h"

namespace daycount {

int runGuarded(const std::function<int()>& run, const std::function<void()>& undo,
               std::FILE* errors) {
  const auto fault = [&](const char* what) {
    undo();  // first: the message then reaches a terminal in its own mode
    std::fprintf(errors, "daycount: internal fault: %s\n", what);
    std::fflush(errors);
    return internalFaultStatus;
  };
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler must stay first, or the rethrow
    // would become status 70.
    undo();
    throw;
  } catch (const std::exception& caught) {
    return fault(caught.what());
  } catch (...) {
    return fault("an exception of an unknown kind");
  }
}

int runOnHost(std::unique_ptr<platform::Host> host,
              const std::function<int(platform::Platform&)>& program, std::FILE* errors) {
  return runGuarded(
      [&] {
        const int status = program(*host);
        // If endHost takes the host and then throws, the undo's reset finds a null pointer and
        // does nothing.
        return platform::endHost(std::move(host), status);
      },
      [&] { host.reset(); }, errors);
}

}  // namespace daycount
