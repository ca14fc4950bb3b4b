/*
 * Keeps one table of string entries as words in store memory, its free entries linked in a list. A
 * free entry has length 0, its own handle in the offset word and the next free entry's position in
 * the arena word. takeFreeEntry unlinks the head, fill puts the entry to use, and giveBack links
 * it in again.
 */
#include "console/handleTable.h"

namespace daycount {

using namespace storeFormat;

namespace {
std::uint16_t offsetOfIndex(std::uint32_t index) {
  return static_cast<std::uint16_t>(tableHeaderBytes + index * entryBytes);
}
}  // namespace

std::uint16_t HandleTable::entryAt(StringHandle handle) const {
  const std::uint16_t first = firstHandle();
  if (handle < first || handle - first >= sizes_.entriesPerTable) region_.damaged();
  return offsetOfIndex(handle - first);
}

void HandleTable::build(std::uint16_t firstHandle, std::uint16_t owner) {
  const std::uint32_t entries = sizes_.entriesPerTable;
  setWord(tableOwner, owner);
  setWord(tableNext, 0);
  for (std::uint16_t reserved = tableReserved; reserved < tableFirstHandle; reserved += 2) {
    setWord(reserved, 0);
  }
  setWord(tableFirstHandle, firstHandle);
  setWord(tableLastHandle, static_cast<std::uint16_t>(firstHandle + entries - 1));
  // Handle 0 is the empty string, so a table starting at 0 holds entry 0 back and its list begins
  // at entry 1.
  const std::uint32_t firstFree = firstHandle == 0 ? 1 : 0;
  setWord(tableFreeHead, offsetOfIndex(firstFree));
  for (std::uint32_t index = 0; index < entries; ++index) {
    const std::uint16_t at = offsetOfIndex(index);
    const bool heldBack = index < firstFree;
    setWord(at + entryLength, 0);
    setWord(at + entryOffset, heldBack ? 0 : static_cast<std::uint16_t>(firstHandle + index));
    // The last entry's link is 0, a position inside the header, which marks the end of the list.
    setWord(at + entryArena, heldBack || index + 1 == entries ? 0 : offsetOfIndex(index + 1));
  }
}

StringHandle HandleTable::takeFreeEntry() {
  // With no entry free the head is 0, which the test below treats as damage.
  const std::uint16_t at = word(tableFreeHead);
  const std::uint16_t handle = word(at + entryOffset);
  // The head must be a free entry that names its own place.
  if (at < tableHeaderBytes || (at - tableHeaderBytes) % entryBytes != 0 ||
      word(at + entryLength) != 0 || handle < firstHandle() || entryAt(handle) != at) {
    region_.damaged();
  }
  // The length stays 0 until fill stores another; until then isWhollyFree counts the entry as free
  // and giveBack rejects it.
  setWord(tableFreeHead, word(at + entryArena));
  return handle;
}

HandleEntry HandleTable::entry(StringHandle handle) const {
  const std::uint16_t at = entryAt(handle);
  return {word(at + entryLength), word(at + entryOffset), word(at + entryArena)};
}

void HandleTable::fill(StringHandle handle, const HandleEntry& entry) {
  const std::uint16_t at = entryAt(handle);
  setWord(at + entryLength, entry.length);
  setWord(at + entryOffset, entry.offset);
  setWord(at + entryArena, entry.arena);
}

HandleEntry HandleTable::giveBack(StringHandle handle) {
  const HandleEntry held = entry(handle);
  if (held.length == 0) region_.damaged();  // already free: its list would loop
  const std::uint16_t at = entryAt(handle);
  // The old head must go into the link before the head word is overwritten.
  fill(handle, {0, handle, word(tableFreeHead)});
  setWord(tableFreeHead, at);
  return held;
}

bool HandleTable::isWhollyFree() const {
  for (std::uint32_t index = 0; index < sizes_.entriesPerTable; ++index) {
    if (word(offsetOfIndex(index) + entryLength) != 0) return false;
  }
  return true;
}

}  // namespace daycount
