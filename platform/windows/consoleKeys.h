// The console's key events as BIOS keys. By virtual key: Enter (13, or 10 with
// Ctrl held), Backspace, Esc (whose character a console may report as 0), the
// cursor and editing keys and F1 to F12, with their PC scan codes. Alt with a
// key is a key without a character (0, 0); Ctrl and Alt held together with a
// character (AltGr) give that character. Otherwise the event's character: the
// control characters that a terminal sends for Backspace, Enter, Ctrl+Enter and
// Esc (8 and 127, 13, 10, 27) as those keys, any other from 1 to 127 as that
// byte, a character that code page 437 has at 128 to 255 as its byte; any other
// character (and a key without one: Shift, a dead key...) is no key.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace daycount::platform {

struct ConsoleKeyEvent {
  std::uint16_t virtualKey = 0;
  char16_t character = 0;
  std::uint32_t controlKeyState = 0;
};

std::optional<Key> consoleKey(const ConsoleKeyEvent& event);

}  // namespace daycount::platform
