// The host settings on the command line: --mode N, --memory KIB, --help,
// --version ("--mode=N" and "--memory=KIB" work too), and --batch with the
// files it reads (the arguments after it that are no option, and every one
// after "--").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daycount {

struct CommandLine {
  enum class Action : std::uint8_t { run, help, version, usageError };
  Action action = Action::run;
  std::optional<std::uint8_t> mode;  // 0, 1, 2, 3 or 7
  std::uint32_t memoryKib = 640;     // 1 to 1024
  bool batch = false;                // many dates at once
  std::vector<std::string> files;    // --batch's, in order; none: standard input
  std::string error;                 // what was wrong, for a usage error
};

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view usageLine =
    "usage: daycount [--mode 0|1|2|3|7] [--memory KIB] [--batch [FILE...]] [--help] [--version]";

std::string helpText();

}  // namespace daycount
