// The keys every host delivers alike, whatever its input is made of (bytes
// from a terminal or pipe, key events from a console or a page): character
// code and scan code as the PC keyboard gives them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace daycount::platform {

// The scan codes of the named keys, which the PC keyboard gives with
// character code 0.
namespace scanCode {
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t pageUp = 0x49;
inline constexpr std::uint8_t pageDown = 0x51;
// F1 to F10 follow one another; F11 and F12 came later and stand apart.
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t f2 = f1 + 1, f3 = f1 + 2, f4 = f1 + 3, f5 = f1 + 4, f6 = f1 + 5,
                              f7 = f1 + 6, f8 = f1 + 7, f9 = f1 + 8, f10 = f1 + 9;
inline constexpr std::uint8_t f11 = 0x85;
inline constexpr std::uint8_t f12 = 0x86;
}  // namespace scanCode

inline constexpr Key enterKey{13, 0x1C};
inline constexpr Key ctrlEnterKey{10, 0x1C};
inline constexpr Key backspaceKey{8, 0x0E};
inline constexpr Key escKey{27, 0x01};
inline constexpr Key noCharacterKey{0, 0};  // unnamed keys and Alt keys

inline constexpr std::uint8_t deleteCharacter = 0x7F;

// The characters above Esc and below DEL: every key the line editor knows has
// a character of Esc or below, so such a key is one byte of an answer; and
// every host reads such a byte of its input as that key by itself.
constexpr bool isAnswerByte(std::uint8_t character) {
  return character > escKey.character && character < deleteCharacter;
}

}  // namespace daycount::platform
