// The run of the program on the host that main selected, and its one way out
// for an internal fault: any exception that nothing else catches (a broken
// promise of the string values, say) ends the run through the host's undo
// path like every other end (the terminal or console gets its mode back, the
// screen stays), then one line on standard error names the fault and the
// exit status is internalFaultStatus, never the design's 0.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/host.h"

namespace daycount {

// EX_SOFTWARE of the BSD exit codes: an internal software error.
inline constexpr int internalFaultStatus = 70;

// Runs `program` on `host` and gives the host up; the exit status.
// Too little memory (std::bad_alloc) is left to the caller.
int runOnHost(std::unique_ptr<platform::Host> host,
              const std::function<int(platform::Platform&)>& program, std::FILE* errors = stderr);

}  // namespace daycount
