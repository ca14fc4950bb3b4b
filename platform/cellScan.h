// The scans of a run of cells (character and attribute byte pairs, as video
// memory holds them) by the rules of cells.h, for every part that reads rows:
// the PC model's row lengths, the transcript's lines and the glyphs of cells.
//
// Each scan has one definition cell by cell (`scalar`), the reference. Where
// the system has 16-byte vector registers and the fast paths are built, the
// scan looks at sixteen cells a time instead, giving the same result; the
// tests hold each form against the reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cells.h"

namespace daycount::platform {

// How many of the `count` cells there are up to the last one that is not
// blank (isBlankCell): the run as a line of text, without its trailing blanks.
std::size_t cellsToLastShown(const std::uint8_t* cells, std::size_t count);

// How many of the `count` cells from the first are plain glyphs
// (isPlainGlyph); their characters are copied to `out`, which has room for
// `count` bytes. Bytes past those copied may be written there too, and mean
// nothing.
std::size_t copyPlainGlyphs(const std::uint8_t* cells, std::size_t count, char* out);

// A run of cells as a line: its cells up to the last one shown
// (cellsToLastShown), and how many of those from the first are plain glyphs
// (copyPlainGlyphs of the shown cells), their characters copied to `out` as
// copyPlainGlyphs copies them. One pass over the cells for both.
struct LineScan {
  std::size_t shown = 0;
  std::size_t plain = 0;  // at most shown
};
LineScan scanLine(const std::uint8_t* cells, std::size_t count, char* out);

namespace scalar {

constexpr std::size_t cellsToLastShown(const std::uint8_t* cells, std::size_t count) {
  while (count > 0 && isBlankCell(cells[2 * (count - 1)])) --count;
  return count;
}

constexpr std::size_t copyPlainGlyphs(const std::uint8_t* cells, std::size_t count, char* out) {
  std::size_t plain = 0;
  for (; plain < count && isPlainGlyph(cells[2 * plain]); ++plain) {
    out[plain] = static_cast<char>(cells[2 * plain]);
  }
  return plain;
}

constexpr LineScan scanLine(const std::uint8_t* cells, std::size_t count, char* out) {
  LineScan line;
  line.shown = cellsToLastShown(cells, count);
  line.plain = copyPlainGlyphs(cells, line.shown, out);
  return line;
}

}  // namespace scalar

}  // namespace daycount::platform
