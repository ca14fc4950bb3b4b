// Choosing the host for a run, and ending it. For the program's main:
//
//   HostSelection chosen = selectHost(commandLine.mode, commandLine.memoryKib,
//                                     environment, answers);
//   if (!chosen.host) { print "daycount: ", chosen.refusal, "\n" on standard error; return 2; }
//   const int status = runDaycount(*chosen.host);
//   return endHost(std::move(chosen.host), status);
//
// Standard input a terminal: terminal mode on it. Its size decides the start
// mode when --mode is not given: 80 columns or more mode 3, 40 to 79 mode 1;
// a terminal smaller than 40 x 25, or smaller than the grid of the mode that
// --mode asked for, is refused before anything is drawn. A terminal that
// reports no size counts as 80 x 25.
// Anything else (a pipe, a file, /dev/null): pipe mode, with mode 3 unless
// --mode names another; the transcript goes to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posixHost.h"
#include "platform/terminalRenderer.h"

namespace daycount::platform {

struct HostSelection {
  std::unique_ptr<PosixHost> host;  // null when refused
  std::string refusal;              // then: why, for standard error after "daycount: "; status 2
};

// `answers` as the machine checks found them; their start mode and memory
// size are set here from `mode` and `memoryKib`.
HostSelection selectHost(std::optional<std::uint8_t> mode, std::uint32_t memoryKib,
                         std::vector<std::string> environment, MachineAnswers answers);

// The terminal mode's size check alone: the start mode, or why there is none.
struct ModeChoice {
  std::optional<std::uint8_t> mode;
  std::string refusal;
};
ModeChoice terminalModeFor(std::optional<std::uint8_t> requested, TerminalSize terminal);

// Gives the host up (the terminal is back by then) and returns `exitStatus`;
// after a fatal signal sent from outside ended the run, dies of that signal
// with its default action instead.
int endHost(std::unique_ptr<PosixHost> host, int exitStatus);

}  // namespace daycount::platform
