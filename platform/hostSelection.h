// Choosing the host for a run, and ending it: the one place where the
// program's main meets the system it runs on. Each system's host folder
// (platform/posix/, ...) implements these. The main selects a host from the
// command line's settings and the environment; a refusal is its one line on
// standard error and exit status 2; otherwise the program runs on the host,
// and endHost gives the host up and makes the exit status.
//
// Standard input a terminal (a console): terminal mode on it, its start mode
// as modeChoice.h says. Anything else (a pipe, a file, /dev/null): pipe mode,
// with mode 3 unless --mode names another; the transcript goes to standard
// output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace daycount::platform {

struct HostSelection {
  std::unique_ptr<Host> host;  // null when refused
  std::string refusal;         // then: why, for standard error after "daycount: "; status 2
};

// The process's environment, one "NAME=value" entry each, in the system's order.
std::vector<std::string> hostEnvironment();

// `answers` as the machine checks found them; their start mode and memory
// size are set here from `mode` and `memoryKib`.
HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers);

// Gives the host up (the screen is back by then) and returns `exitStatus`;
// after a fatal signal ended the run (sent from outside or by a key), dies of that signal
// with its default action instead (on Windows: returns the status that the
// system's own handler of a control event gives).
int endHost(std::unique_ptr<Host> host, int exitStatus);

}  // namespace daycount::platform
