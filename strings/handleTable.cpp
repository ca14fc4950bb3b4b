/*
 * Lays out a fresh handle table inside the memory block and tells whether a table has no handle in
 * use.
 */
#include "strings/handleTable.h"

namespace daycount {

using namespace storeFormat;

namespace {
// With a 16-byte header and 6-byte entries, index 3 lies at 16 + 3 * 6 = 34.
std::uint16_t offsetOfIndex(std::uint32_t index) {
  return static_cast<std::uint16_t>(tableHeaderBytes + index * entryBytes);
}
}  // namespace

void HandleTable::build(std::uint16_t firstHandle, std::uint16_t owner) {
  const std::uint32_t entries = sizes_->entriesPerTable;
  // The whole table at once: a table that does not fit the memory block is
  // damage found before anything is written.
  std::uint8_t* const table = region_.bytes(0, sizes_->tableBytes);
  storeWord(table + tableOwner, owner);
  storeWord(table + tableNext, 0);
  for (std::uint16_t reserved = tableReserved; reserved < tableFirstHandle; reserved += 2) {
    storeWord(table + reserved, 0);
  }
  storeWord(table + tableFirstHandle, firstHandle);
  storeWord(table + tableLastHandle, static_cast<std::uint16_t>(firstHandle + entries - 1));
  const std::uint32_t firstFree = firstHandle == 0 ? 1 : 0;
  storeWord(table + tableFreeHead, offsetOfIndex(firstFree));
  for (std::uint32_t index = 0; index < entries; ++index) {
    const bool heldBack = index < firstFree;
    // A free entry has length 0, its own handle, which takeFreeEntry checks against its place, and
    // the offset of the next free entry. A link of 0 ends the list, as offset 0 is in the header.
    write(table + offsetOfIndex(index),
          {0, heldBack ? std::uint16_t{0} : static_cast<std::uint16_t>(firstHandle + index),
           heldBack || index + 1 == entries ? std::uint16_t{0} : offsetOfIndex(index + 1)});
  }
}

// Goes by the lengths, not the free list; the held-back entry 0 has length 0 and so counts as
// free.
bool HandleTable::isWhollyFree() const {
  for (std::uint32_t index = 0; index < sizes_->entriesPerTable; ++index) {
    if (word(offsetOfIndex(index) + entryLength) != 0) return false;
  }
  return true;
}

}  // namespace daycount
