// The scans of a run of cells (character and attribute byte pairs, as video
// memory holds them) by the rules of cells.h, for every part that reads rows:
// the PC model's row lengths, the transcript's lines and the glyphs of cells.
//
// Each scan is defined here cell by cell. A transcript line, made at every
// scroll, is scanned sixteen cells a time where the system has 16-byte vector
// registers and the fast paths are built; that form gives the same result as
// its definition (lineOfCells), and the tests hold it against it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cells.h"

namespace daycount::platform {

// How many of the `count` cells there are up to the last one that is not
// blank (isBlankCell): the run as a line of text, without its trailing blanks.
constexpr std::size_t cellsToLastShown(const std::uint8_t* cells, std::size_t count) {
  while (count > 0 && isBlankCell(cells[2 * (count - 1)])) --count;
  return count;
}

// How many of the `count` cells from the first are plain glyphs
// (isPlainGlyph); their characters are copied to `out`.
constexpr std::size_t copyPlainGlyphs(const std::uint8_t* cells, std::size_t count, char* out) {
  std::size_t plain = 0;
  for (; plain < count && isPlainGlyph(cells[2 * plain]); ++plain) {
    out[plain] = static_cast<char>(cells[2 * plain]);
  }
  return plain;
}

// A run of cells as a line: its cells up to the last one shown, and how many
// of those from the first are plain glyphs, their characters copied to `out`.
struct LineScan {
  std::size_t shown = 0;
  std::size_t plain = 0;  // at most shown
};

constexpr LineScan lineOfCells(const std::uint8_t* cells, std::size_t count, char* out) {
  LineScan line;
  line.shown = cellsToLastShown(cells, count);
  line.plain = copyPlainGlyphs(cells, line.shown, out);
  return line;
}

// lineOfCells in one pass over the cells. `out` has room for `count` bytes;
// bytes past the plain glyphs' may be written there too, and mean nothing.
LineScan scanLine(const std::uint8_t* cells, std::size_t count, char* out);

}  // namespace daycount::platform
