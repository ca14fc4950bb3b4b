#include "console/handleTable.h"

namespace daycount {

using namespace storeFormat;

namespace {
std::uint16_t offsetOfIndex(std::uint32_t index) {
  return static_cast<std::uint16_t>(tableHeaderBytes + index * entryBytes);
}
}  // namespace

void HandleTable::build(std::uint16_t firstHandle, std::uint16_t owner) {
  const std::uint32_t entries = sizes_.entriesPerTable;
  setWord(tableOwner, owner);
  setWord(tableNext, 0);
  for (std::uint16_t reserved = tableReserved; reserved < tableFirstHandle; reserved += 2) {
    setWord(reserved, 0);
  }
  setWord(tableFirstHandle, firstHandle);
  setWord(tableLastHandle, static_cast<std::uint16_t>(firstHandle + entries - 1));
  const std::uint32_t firstFree = firstHandle == 0 ? 1 : 0;
  setWord(tableFreeHead, offsetOfIndex(firstFree));
  for (std::uint32_t index = 0; index < entries; ++index) {
    const std::uint16_t at = offsetOfIndex(index);
    const bool heldBack = index < firstFree;
    setWord(at + entryLength, 0);
    setWord(at + entryOffset, heldBack ? 0 : static_cast<std::uint16_t>(firstHandle + index));
    setWord(at + entryArena, heldBack || index + 1 == entries ? 0 : offsetOfIndex(index + 1));
  }
}

bool HandleTable::isWhollyFree() const {
  for (std::uint32_t index = 0; index < sizes_.entriesPerTable; ++index) {
    if (word(offsetOfIndex(index) + entryLength) != 0) return false;
  }
  return true;
}

}  // namespace daycount
