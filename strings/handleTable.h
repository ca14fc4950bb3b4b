// A HandleTable: a 16-byte header and entriesPerTable entries of three words
// (pictured in stringStore.h), covering handles firstHandle to lastHandle.
// Free entries form a singly linked list through their third word, headed in
// the table's header.
//
// A view over the memory block: a table is named by its paragraph and keeps
// all of its state in its own bytes. Every access stays inside the table; an
// entry or link that would lead outside raises 242.
#pragma once

#include <cstdint>

#include "strings/stringStore.h"

namespace daycount {

class HandleTable {
 public:
  HandleTable(StoreMemory& memory, std::uint16_t paragraph, const StoreSizes& sizes)
      : region_(memory, paragraph * paragraphBytes, sizes.tableBytes), sizes_(&sizes) {}
  // A table that lies whole inside the memory block.
  HandleTable(const StoreRegion& whole, const StoreSizes& sizes) : region_(whole), sizes_(&sizes) {}

  // Every entry free, linked in ascending order; a table from handle 0 (the
  // first) holds entry 0 back, all zero, for the empty string.
  void build(std::uint16_t firstHandle, std::uint16_t owner);

  std::uint16_t next() const { return word(storeFormat::tableNext); }
  void setNext(std::uint16_t paragraph) { setWord(storeFormat::tableNext, paragraph); }
  std::uint16_t lastHandle() const { return word(storeFormat::tableLastHandle); }
  bool hasFreeEntry() const { return word(storeFormat::tableFreeHead) != 0; }

  // The entry operations below read and write the header's words without a
  // check: they are used only on a view whose header is proven whole, the
  // first table (which lies whole among the fixed areas) or a table that
  // proveHeader has passed. Its bound is checked once there instead of per
  // word; a table too short for its header is damage before anything is
  // written, as the entry's own bound check would have found.
  void proveHeader() const {
    if (region_.usable() < storeFormat::tableHeaderBytes) region_.damaged();
  }
  std::uint16_t provenLastHandle() const { return headerWord(storeFormat::tableLastHandle); }
  bool provenHasFreeEntry() const { return headerWord(storeFormat::tableFreeHead) != 0; }

  // The free head entry leaves the list; returns its handle and the entry's
  // place, for fillTaken.
  TakenEntry takeFreeEntry() {
    const std::uint32_t at = headerWord(storeFormat::tableFreeHead);
    // The head must be a free entry that names its own place. Its place is
    // checked against the bound first, so that its three words need no check
    // of their own; an entry that names its own place lies on an entry's
    // boundary after the header. The place its handle names is compared in
    // full width, so it is proven inside the table as the head's is.
    if (at + storeFormat::entryBytes > region_.usable()) region_.damaged();
    const std::uint8_t* const free = region_.provenBytes(at);
    const std::uint16_t handle = loadWord(free + storeFormat::entryOffset);
    if (loadWord(free + storeFormat::entryLength) != 0 || placeOf(handle) != at) {
      region_.damaged();
    }
    region_.setProvenWord(storeFormat::tableFreeHead, loadWord(free + storeFormat::entryArena));
    return {handle, static_cast<std::uint16_t>(at)};
  }
  // Fills the entry that takeFreeEntry just took, whose place it checked.
  void fillTaken(const TakenEntry& taken, const HandleEntry& entry) {
    write(region_.provenBytes(taken.place), entry);
  }
  HandleEntry entry(StringHandle handle) const {
    return read(region_.provenBytes(entryAt(handle)));
  }
  // The entry of an in-use handle back to the head of the free list; returns
  // what it held. A free entry given back raises 242.
  HandleEntry giveBack(StringHandle handle) {
    const std::uint16_t at = entryAt(handle);
    std::uint8_t* const bytes = region_.provenBytes(at);
    const HandleEntry held = read(bytes);
    if (held.length == 0) region_.damaged();  // already free: its list would loop
    write(bytes, {0, handle, headerWord(storeFormat::tableFreeHead)});
    region_.setProvenWord(storeFormat::tableFreeHead, at);
    return held;
  }
  // The same for the entry at `entry`, which the caller checked and read for
  // `handle` (and found in use) with nothing written since. Its place for
  // the free head is its distance from the table's start.
  void giveBackRead(std::uint8_t* entry, StringHandle handle) {
    write(entry, {0, handle, headerWord(storeFormat::tableFreeHead)});
    region_.setProvenWord(storeFormat::tableFreeHead,
                          static_cast<std::uint16_t>(entry - region_.provenBytes(0)));
  }
  bool isWhollyFree() const;

 private:
  std::uint16_t entryAt(StringHandle handle) const { return entryPlace(region_, handle); }
  std::uint64_t placeOf(StringHandle handle) const { return uncheckedEntryPlace(region_, handle); }
  static HandleEntry read(const std::uint8_t* bytes) { return loadEntry(bytes); }
  static void write(std::uint8_t* bytes, const HandleEntry& entry) {
    storeWord(bytes + storeFormat::entryLength, entry.length);
    storeWord(bytes + storeFormat::entryOffset, entry.offset);
    storeWord(bytes + storeFormat::entryArena, entry.arena);
  }
  std::uint16_t word(std::uint32_t offset) const { return region_.word(offset); }
  std::uint16_t headerWord(std::uint32_t offset) const { return region_.provenWord(offset); }
  void setWord(std::uint32_t offset, std::uint16_t value) { region_.setWord(offset, value); }

  StoreRegion region_;
  const StoreSizes* sizes_;  // a pointer, so that a view can be assigned
};

}  // namespace daycount
