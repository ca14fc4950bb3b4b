// A cell of the PC's text buffer is its character byte, then its attribute.
// What a cell's character means to every host that shows the grid, decided
// here once:
//  - a blank cell holds 32 or 0 (0 is what a key without a character leaves):
//    a transcript line, or a row as text, ends before its trailing blank cells;
//  - a glyph may stand for several bytes: 0, 32 and 255 all show as the blank,
//    so a terminal that shows one of them already shows the others.
#pragma once

#include <cstdint>

namespace daycount::platform {

inline constexpr std::uint8_t blankCharacter = ' ';

constexpr bool isBlankCell(std::uint8_t character) {
  return character == blankCharacter || character == 0;
}

// The one byte of each glyph: blankCharacter for 0, 32 and 255, else the byte itself.
constexpr std::uint8_t glyphByte(std::uint8_t character) {
  return character == 0 || character == 255 ? blankCharacter : character;
}

}  // namespace daycount::platform
