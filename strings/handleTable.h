// A HandleTable: a 16-byte header and entriesPerTable entries of three words
// (pictured in storeFormat.h), covering handles firstHandle to lastHandle.
// Free entries form a singly linked list through their third word, headed in
// the table's header.
//
// A view over the memory block: a table is named by its paragraph and keeps
// all of its state in its own bytes. Every access stays inside the table; an
// entry or link that would lead outside raises 242.
#pragma once

#include <cstdint>

#include "strings/storeFormat.h"

namespace daycount {

class HandleTable {
 public:
  HandleTable(StoreMemory& memory, std::uint16_t paragraph, const StoreSizes& sizes)
      : region_(memory, paragraph * paragraphBytes, sizes.tableBytes),
        entries_(entriesWithin(region_)),
        sizes_(&sizes) {}
  // A table that lies whole inside the memory block, `entries` being
  // entriesWithin(whole), worked out once by its owner.
  HandleTable(const StoreRegion& whole, std::uint32_t entries, const StoreSizes& sizes)
      : region_(whole), entries_(entries), sizes_(&sizes) {}

  // The entries that lie whole inside the region's bound.
  static std::uint32_t entriesWithin(const StoreRegion& region) {
    const std::uint64_t usable = region.usable();
    if (usable < storeFormat::tableHeaderBytes) return 0;
    return static_cast<std::uint32_t>((usable - storeFormat::tableHeaderBytes) /
                                      storeFormat::entryBytes);
  }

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

  // The entry of `handle`, its three words inside the table; 242 otherwise.
  // A table's bound is never past its last entry, so the one comparison also
  // refuses a handle the table does not cover (one below its first handle
  // wraps to an index far past any table's entries).
  std::uint8_t* entryOf(StringHandle handle) const {
    const std::uint32_t index =
        static_cast<std::uint32_t>(handle) - headerWord(storeFormat::tableFirstHandle);
    if (index >= entries_) region_.damaged();
    return region_.provenBytes(storeFormat::tableHeaderBytes) +
           std::size_t{index} * storeFormat::entryBytes;
  }
  HandleEntry entry(StringHandle handle) const { return loadEntry(entryOf(handle)); }

  // The free head entry leaves the list; returns its handle and the entry's
  // place, for fillTaken.
  TakenEntry takeFreeEntry() {
    const std::uint32_t at = headerWord(storeFormat::tableFreeHead);
    // The head must be a free entry whose own handle's entry is the head
    // itself: an entry that names another one's handle would hand out a
    // handle in use. Its place is checked against the bound first, so that
    // its words need no check of their own.
    if (at + storeFormat::entryBytes > region_.usable()) region_.damaged();
    std::uint8_t* const free = region_.provenBytes(at);
    const std::uint16_t handle = loadWord(free + storeFormat::entryOffset);
    if (loadWord(free + storeFormat::entryLength) != 0 || entryOf(handle) != free) {
      region_.damaged();
    }
    region_.setProvenWord(storeFormat::tableFreeHead, loadWord(free + storeFormat::entryArena));
    return {handle, static_cast<std::uint16_t>(at)};
  }
  // Fills the entry that takeFreeEntry just took, whose place it checked.
  void fillTaken(const TakenEntry& taken, const HandleEntry& entry) {
    write(region_.provenBytes(taken.place), entry);
  }
  // The entry at `entry`, which entryOf gave for `handle` and which is in
  // use, back to the head of the free list. Its place for the free head is
  // its distance from the table's start.
  void giveBack(std::uint8_t* entry, StringHandle handle) {
    write(entry, {0, handle, headerWord(storeFormat::tableFreeHead)});
    region_.setProvenWord(storeFormat::tableFreeHead,
                          static_cast<std::uint16_t>(entry - region_.provenBytes(0)));
  }
  bool isWhollyFree() const;

 private:
  static void write(std::uint8_t* bytes, const HandleEntry& entry) {
    storeWord(bytes + storeFormat::entryLength, entry.length);
    storeWord(bytes + storeFormat::entryOffset, entry.offset);
    storeWord(bytes + storeFormat::entryArena, entry.arena);
  }
  std::uint16_t word(std::uint32_t offset) const { return region_.word(offset); }
  std::uint16_t headerWord(std::uint32_t offset) const { return region_.provenWord(offset); }
  void setWord(std::uint32_t offset, std::uint16_t value) { region_.setWord(offset, value); }

  StoreRegion region_;
  std::uint32_t entries_;
  const StoreSizes* sizes_;  // a pointer, so that a view can be assigned
};

}  // namespace daycount
