// The start mode of a host that draws on a screen of its own (a terminal, a
// console window): its size decides when --mode is not given, 80 columns or
// more mode 3, 40 to 79 mode 1; a screen narrower than 40 columns, or than
// the grid of the mode that --mode asked for, is refused before anything is
// drawn. The height never refuses: a screen with fewer rows than the grid
// shows the rows around the cursor (terminalView.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/screenImage.h"

namespace daycount::platform {

inline constexpr std::uint8_t wideMode = 3;
inline constexpr std::uint8_t narrowMode = 1;
// A screen that reports no size is taken as the PC's.
inline constexpr TerminalSize unknownSize{wideColumns, textRows};

// The start mode, or why there is none (for standard error after "daycount: ").
struct ModeChoice {
  std::optional<std::uint8_t> mode;
  std::string refusal;
};
ModeChoice terminalModeFor(std::optional<std::uint8_t> requested, TerminalSize terminal);

}  // namespace daycount::platform
