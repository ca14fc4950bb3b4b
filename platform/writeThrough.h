// The writes a PC model lets through: as it watches none of the cell stores,
// BIOS words and cursor calls (a host shows the grid from the page and the
// data area when it needs to), it says where the display page and the BIOS
// data area live, so that a MachineView makes such a write in place with no
// call. A model that watches them (watchEveryWrite) says nothing, and every
// write stays its call. The bytes written are the same either way: the PC
// model's own calls make them with these same helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/fastPaths.h"

namespace daycount::platform {

inline constexpr std::uint16_t biosCursorWordOffset = 0x50;   // 0040:0050 + 2 x page
inline constexpr std::uint16_t biosCursorShapeOffset = 0x60;  // 0040:0060, the cursor type word

struct WriteThrough {
  // A segment that no store names: while it is set, every store is a call.
  static constexpr std::uint32_t noSegment = 0x10000;
  std::uint32_t segment = noSegment;  // the display segment, whose start is the page
  std::uint32_t pageBytes = 0;
  std::uint8_t* const* page = nullptr;  // where the host keeps the page's first byte
  std::uint8_t* bios = nullptr;         // the data area's 256 bytes; nullptr: every write a call
};

// Whether the cells [offset, offset + 2 x count) of `segment` lie inside the
// display page: the page of `pageBytes` from offset 0 of `pageSegment`.
constexpr bool insideDisplayPage(std::uint32_t pageSegment, std::size_t pageBytes,
                                 std::uint16_t segment, std::uint16_t offset, std::uint16_t count) {
  return segment == pageSegment && offset + 2u * count <= pageBytes;
}

// Characters with their attribute into cells that lie together, one by one:
// the cell store itself, of which the other forms are shortcuts.
inline void storeEach(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                      std::uint8_t attribute) {
  for (std::size_t i = 0; i < count; ++i) {
    cells[2 * i] = characters[i];
    cells[2 * i + 1] = attribute;
  }
}

// A run of cells inside the display page, in groups where the system has them.
void storeRunOnPage(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                    std::uint8_t attribute);

// Cells that lie together in the page: the usual one, an echoed key, in place.
inline void storeOnPage(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                        std::uint8_t attribute) {
  if constexpr (fastPaths) {
    if (count == 1) {
      storeEach(cells, characters, 1, attribute);
      return;
    }
  }
  storeRunOnPage(cells, characters, count, attribute);
}

// A word of the data area, low byte first; a word at FFh puts its high byte at 00h.
inline void storeBiosWord(std::uint8_t* bios, std::uint16_t offset, std::uint16_t value) {
  const std::uint8_t at = offset & 0xFF;
  const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(value & 0xFF),
                                          static_cast<std::uint8_t>(value >> 8)};
  if (at != 0xFF) {
    std::memcpy(bios + at, bytes.data(), 2);
    return;
  }
  bios[at] = bytes[0];
  bios[0] = bytes[1];
}

// The cursor's shape into the data area's cursor type word.
inline void storeCursorShape(std::uint8_t* bios, std::uint16_t shape) {
  storeBiosWord(bios, biosCursorShapeOffset, shape);
}

// A page's cursor word, zero-based: column, then row.
inline void storeCursorPosition(std::uint8_t* bios, std::uint8_t page, std::uint8_t row,
                                std::uint8_t column) {
  storeBiosWord(bios, static_cast<std::uint16_t>(biosCursorWordOffset + 2 * (page & 7)),
                static_cast<std::uint16_t>(row << 8 | column));
}

}  // namespace daycount::platform
