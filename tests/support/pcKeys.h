// The keys as the PC keyboard gives them, character code and scan code, for
// the tests of the key decoder, the line editor and the hosts. Written out
// here, not taken from the program's own key table, so that a wrong value
// there shows as a failing test.
#pragma once

#include "platform/platform.h"

namespace daycount::testKeys {

using platform::Key;

inline constexpr Key enter{13, 0x1C};
inline constexpr Key ctrlEnter{10, 0x1C};  // also Ctrl+J
inline constexpr Key ctrlM{13, 0x32};
inline constexpr Key backspace{8, 0x0E};
inline constexpr Key ctrlH{8, 0x23};
inline constexpr Key esc{27, 0x01};
inline constexpr Key tab{9, 0x0F};
inline constexpr Key leftArrow{0, 0x4B};
inline constexpr Key rightArrow{0, 0x4D};
inline constexpr Key deleteKey{0, 0x53};
inline constexpr Key f1{0, 0x3B};
inline constexpr Key noCharacter{0, 0};  // unnamed keys and Alt keys

// A key that is a character alone, and a named key that has none.
inline constexpr Key ch(unsigned char c) { return {c, 0}; }
inline constexpr Key scan(unsigned char s) { return {0, s}; }

}  // namespace daycount::testKeys
