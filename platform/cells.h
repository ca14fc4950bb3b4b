// A cell of the PC's text buffer is its character byte, then its attribute.
// What a cell's character means to every host that shows the grid, decided
// here once:
//  - a blank cell holds 32 or 0 (0 is what a key without a character leaves):
//    a transcript line, or a row as text, ends before its trailing blank cells;
//  - a plain glyph (20h to 7Eh) is its own one byte of UTF-8;
//  - a glyph may stand for several bytes: 0, 32 and 255 all show as the blank,
//    so a terminal that shows one of them already shows the others.
// The scans of whole rows by these rules are in cellScan.h.
#pragma once

#include <cstdint>

namespace daycount::platform {

inline constexpr std::uint8_t blankCharacter = ' ';
// The attribute of a cell the BIOS clears: light grey on black.
inline constexpr std::uint8_t normalAttribute = 7;

// The bits a blank cell's character leaves clear: 32 and 0 differ only in bit 5.
inline constexpr std::uint8_t blankTestBits = 0xDF;

constexpr bool isBlankCell(std::uint8_t character) { return (character & blankTestBits) == 0; }

static_assert(
    [] {
      for (int b = 0; b < 256; ++b) {
        const bool blank = b == blankCharacter || b == 0;
        if (isBlankCell(static_cast<std::uint8_t>(b)) != blank) return false;
      }
      return true;
    }(),
    "the blank cells are exactly 32 and 0");

inline constexpr std::uint8_t lastPlainGlyph = 0x7E;

constexpr bool isPlainGlyph(std::uint8_t character) {
  return character >= blankCharacter && character <= lastPlainGlyph;
}

// The one byte of each glyph: blankCharacter for 0, 32 and 255, else the byte itself.
constexpr std::uint8_t glyphByte(std::uint8_t character) {
  return character == 0 || character == 255 ? blankCharacter : character;
}

}  // namespace daycount::platform
