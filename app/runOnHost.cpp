#include "app/runOnHost.h"

#include <exception>
#include <new>

#include "platform/hostSelection.h"

namespace daycount {

namespace {

int internalFault(std::unique_ptr<platform::Host>& host, const char* what, std::FILE* errors) {
  host.reset();  // the undo path first: the message then reaches a terminal in its own mode
  std::fprintf(errors, "daycount: internal fault: %s\n", what);
  std::fflush(errors);
  return internalFaultStatus;
}

}  // namespace

int runOnHost(std::unique_ptr<platform::Host> host,
              const std::function<int(platform::Platform&)>& program, std::FILE* errors) {
  try {
    const int status = program(*host);
    return platform::endHost(std::move(host), status);
  } catch (const std::bad_alloc&) {
    host.reset();
    throw;
  } catch (const std::exception& fault) {
    return internalFault(host, fault.what(), errors);
  } catch (...) {
    return internalFault(host, "an exception of an unknown kind", errors);
  }
}

}  // namespace daycount
