// The console's state: the mode and page written, the grid's size, the cursor
// and its place in the page's buffer, the attribute and the cursor's shapes,
// and which text writer reaches video memory.
#pragma once

#include <cstdint>

#include "platform/cells.h"

namespace daycount {

enum class WriterKind : std::uint8_t { plain, retraceSynchronised, biosCharacters, font };

// Whether a write finds the cursor's visibility in its shape, or is made
// where the caller knows it: shown (the line editor's echo) or hidden (an
// item written while output runs).
enum class CursorKnown : std::uint8_t { fromShape, shown, hidden };

struct ConsoleState {
  std::uint8_t mode = 0;
  std::uint8_t startMode = 0;
  std::uint8_t page = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t cursorColumn = 0;  // 1 to W; 0 is a pending wrap on row H - 1
  std::uint8_t cursorRow = 0;
  std::uint16_t pageBase = 0;
  std::uint16_t cellAddress = 0;
  std::uint16_t videoSegment = 0;
  std::uint16_t pageSize = 0;
  std::uint16_t statusPort = 0;
  std::uint8_t attribute = platform::normalAttribute;
  std::uint16_t cursorShape = 0;  // bit 13 set: invisible
  std::uint16_t savedShape = 0;
  WriterKind writer = WriterKind::plain;
};

}  // namespace daycount
