// The keys every host delivers alike, whatever its input is made of (bytes
// from a terminal or pipe, key events from a console or a page): character
// code and scan code as the PC keyboard gives them.
#pragma once

#include "platform/platform.h"

namespace daycount::platform {

inline constexpr Key enterKey{13, 0x1C};
inline constexpr Key ctrlEnterKey{10, 0x1C};
inline constexpr Key backspaceKey{8, 0x0E};
inline constexpr Key escKey{27, 0x01};
inline constexpr Key noCharacterKey{0, 0};  // unnamed keys and Alt keys

}  // namespace daycount::platform
