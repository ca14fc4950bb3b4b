// The run of the program on the host that main selected (or of --batch), and
// its one way out for an internal fault: any exception that nothing else catches (a broken
// promise of the string values, say) ends the run through the host's undo
// path like every other end (the terminal or console gets its mode back, the
// screen stays), then one line on standard error names the fault and the
// exit status is internalFaultStatus, not the 0 of every other end.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/host.h"

namespace daycount {

// EX_SOFTWARE of the BSD exit codes: an internal software error.
inline constexpr int internalFaultStatus = 70;

// Runs `run` and returns its exit status; an exception that nothing in it
// caught is an internal fault: `undo` first, then the fault's line on
// `errors`. Too little memory (std::bad_alloc) is left to the caller, after
// `undo`.
int runGuarded(const std::function<int()>& run, const std::function<void()>& undo,
               std::FILE* errors = stderr);

// Runs `program` on `host` and gives the host up, the host's undo path
// guarding the run; the exit status.
int runOnHost(std::unique_ptr<platform::Host> host,
              const std::function<int(platform::Platform&)>& program, std::FILE* errors = stderr);

}  // namespace daycount
