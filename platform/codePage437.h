// The PC character set, code page 437, as the host shows it and reads it.
//
// Showing: every byte of a cell has one glyph, sent as UTF-8: bytes 1 to 31
// and 127 are the code page's pictographs (1 is U+263A, 9 U+25CB, 13 U+266A,
// 127 U+2302), 33 to 126 plain ASCII, 128 to 254 the letters, signs and box
// drawing of the code page, and 0, 32 and 255 a blank. No glyph contains a
// byte below 20h, so no cell can reach a terminal as a control code.
//
// Reading: a typed Unicode character that the code page has at 128 to 255
// becomes that byte (U+00A0, the no-break space, is 255). The pictographs of 1
// to 31 and 127 are glyphs to show, not keys, and have no reverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cells.h"

namespace daycount::platform {

// The Unicode character shown for a cell byte (the bytes of glyphByte's blank show as U+0020).
char32_t glyphCharacter(std::uint8_t byte);

// The same glyph as UTF-8: one to three bytes.
std::string_view glyphUtf8(std::uint8_t byte);

// The glyphs of `count` cells (character and attribute byte pairs, as video
// memory holds them) as UTF-8 from `out`, which has room for 3 x count bytes;
// returns the end of what was written.
char* glyphsOfCells(const std::uint8_t* cells, std::size_t count, char* out);
// glyphsOfCells where the first `plain` cells are plain glyphs whose
// characters are at `out` already (copyPlainGlyphs, scanLine).
char* glyphsOfCellsAfterPlain(const std::uint8_t* cells, std::size_t count, std::size_t plain,
                              char* out);

// The byte at 128 to 255 that stands for `character`, if the code page has it there.
std::optional<std::uint8_t> codePage437Byte(char32_t character);

}  // namespace daycount::platform
