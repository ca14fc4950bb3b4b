// The string store: numbered handles in a chain of HandleTables, each string's
// bytes in a tagged block of a StringArena (32 KB as the program is built),
// arenas and further tables taken from the MemoryPool in the program's memory
// block. The records and their layouts are pictured in storeFormat.h.
//
// Values never move once stored, so a resolved location stays valid across
// any later allocation. Failures end the program through raiseError: 15 a
// string too long, 14 no handle left, 7 the pool exhausted even after
// reclaiming, 242 the store found damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/fastPaths.h"
#include "strings/handleTable.h"
#include "strings/storeFormat.h"
#include "strings/stringArena.h"

namespace daycount {

struct StringBytes {
  std::uint8_t* bytes = nullptr;  // valid while the value is stored
  std::uint16_t length = 0;
};

class StringStore {
 public:
  // The layout must fit the memory block (first table below the pool, the
  // limit within the block); the arena size a multiple of 16 between 256 and
  // 32768. Throws std::invalid_argument otherwise: a fault of start-up, not of
  // the running program.
  StringStore(std::span<std::uint8_t> memory, const StoreLayout& layout, RuntimeErrors& errors);

  void setUpStringStore();
  StringHandle allocateString(std::uint16_t length);
  // allocateString, the `length` bytes at `bytes` copied in; they must not
  // lie in the block it takes (stored values never move, so a stored string
  // may be copied).
  StringHandle allocateCopy(const std::uint8_t* bytes, std::uint16_t length);
  void releaseString(StringHandle handle);
  StringBytes resolveString(StringHandle handle);
  // resolveString for a string in the first table and the first arena
  // (nearly all): false, `found` untouched, for any other. Only reads
  // and checks come before that answer, so a resolveString of the same
  // handle after it reads and checks the same again and ends as it would
  // have.
  bool resolveInFirst(StringHandle handle, StringBytes& found);

  // For the consistency walker.
  const MemoryView& memory() const { return memory_.view(); }
  const StoreLayout& layout() const { return layout_; }
  const StoreSizes& sizes() const { return sizes_; }
  const StoreCells& cells() const { return cells_; }

 private:
  struct PlacedBlock {
    std::uint16_t arena;
    std::uint32_t offset;  // held as worked out, in 32 bits
  };
  struct PlacedHandle {
    TakenEntry taken;
    std::uint16_t table;
    RuntimeErrorCode refusal;  // noHandleLeftError or poolExhaustedError when none could be had
  };
  // Where a walk along the chain of tables or of arenas ended: the record
  // `visit` stopped at, else the last one; and the one before it (0 for the
  // first).
  struct ChainStop {
    std::uint16_t at;
    std::uint16_t before;
    bool stopped;
  };
  // Each table (arena) of the chain from the first, until visit(record,
  // paragraph) returns true. The link to the next is read before the visit,
  // which may give the record back to the pool. A walk longer than the chain
  // can be is a cycle in a damaged store: 242.
  template <typename Visit>
  ChainStop walkTables(Visit visit);
  template <typename Visit>
  ChainStop walkArenas(Visit visit);
  template <typename Record, typename Visit>
  ChainStop walkChain(std::uint16_t first, std::uint32_t greatestChain, Visit visit);
  // Nearly every string lives in the first arena and has a handle of the
  // first table, so with the fast paths a walk's first step looks at them on
  // views made once, without the step count and the link read ahead. The
  // first table lies whole among the fixed areas (the layout is checked so),
  // the first arena whole in the pool (set up from its top).
  HandleTable firstTable() { return HandleTable(firstTableRegion(), firstTableEntries_, sizes_); }
  StringArena firstArena() { return StringArena(firstArenaRegion(), sizes_); }
  // Their regions, made over the store's own memory_ rather than copied whole
  // from the ones placed once: a fault raised through them then goes through
  // the store itself, which the operation holds anyway.
  StoreRegion firstTableRegion() {
    return StoreRegion(memory_, firstTable_.provenBytes(0), firstTable_.usable());
  }
  StoreRegion firstArenaRegion() {
    return StoreRegion(memory_, firstArena_.provenBytes(0), firstArena_.usable());
  }
  // `length` is held in 32 bits, as the block's size is worked out.
  StringHandle allocate(std::uint32_t length, const std::uint8_t* copy);
  // An allocation from the first arena of the chain on: first fit in each
  // arena's whole free list, then a fresh arena from the pool.
  StringHandle allocateFromChain(std::uint32_t blockSize, std::uint32_t length,
                                 const std::uint8_t* copy);
  // The rest of an allocation once `block` is taken: a handle from the
  // chain of tables, filled in; when none can be had, the block goes back
  // and the refusal is raised.
  StringHandle handOutBlock(PlacedBlock block, std::uint32_t length, const std::uint8_t* copy);
  // The taken entry and block filled in: the entry names the block, the
  // block its owner, and `copy` (if any) goes into it.
  StringHandle fillTaken(HandleTable& table, const TakenEntry& taken, StringArena& arena,
                         const PlacedBlock& block, std::uint32_t length, const std::uint8_t* copy);
  // The walk of the whole chain, then a fresh arena (table) from the pool.
  void takeBlockFromChain(std::uint32_t blockSize, PlacedBlock& placed);
  void takeHandleFromChain(PlacedHandle& placed);
  // The pool's first fit, and once more after reclaimStringStore; 0 when
  // even that fails.
  std::uint16_t takeFromPool(std::uint16_t units);
  void reclaimStringStore();
  // The view of the table whose handles reach `handle`, its header proven,
  // found from the first table of the chain on; none when the chain ends
  // below it.
  std::optional<HandleTable> coveringTable(StringHandle handle);
  // A release from the first table of the chain on; the release itself once
  // the table that covers the handle is found.
  [[gnu::noinline]] void releaseFromChain(StringHandle handle);
  void releaseIn(HandleTable& table, StringHandle handle);
  // The arena at `paragraph`, which must be one of the chain: 242 otherwise.
  StringArena chainArena(std::uint16_t paragraph);
  void checkInChain(std::uint16_t paragraph);
  // resolveString when resolveInFirst does not answer, from the first table
  // of the chain on.
  StringBytes resolveFromChain(StringHandle handle);
  bool isFirstArena(std::uint16_t paragraph) const { return paragraph == firstArenaKey_; }

  StoreMemory memory_;
  StoreLayout layout_;
  StoreSizes sizes_;
  StoreCells cells_;
  RuntimeErrors& errors_;
  // The first table and the first arena, placed once: both lie whole inside
  // the memory block, and neither ever moves.
  StoreRegion firstTable_;
  StoreRegion firstArena_;
  // The first table's entries that lie whole inside its bound.
  std::uint32_t firstTableEntries_;
  // The first arena's paragraph once there is one, else a value no paragraph
  // has: telling the first arena is then one comparison.
  static constexpr std::uint32_t noFirstArena = 0x10000;
  std::uint32_t firstArenaKey_ = noFirstArena;
  // The most tables and arenas a chain can hold.
  std::uint32_t greatestTableChain_;
  std::uint32_t greatestArenaChain_;
};

inline bool StringStore::resolveInFirst(StringHandle handle, StringBytes& found) {
  handle &= static_cast<StringHandle>(~storeFormat::inUseBit);
  if (handle == 0) {
    found = {};
    return true;
  }
  const HandleTable table = firstTable();
  if (table.provenLastHandle() < handle) return false;
  const HandleEntry held = table.entry(handle);
  if (held.length == 0) {
    found = {};
    return true;
  }
  if (!isFirstArena(held.arena)) return false;
  found = {firstArena().stringBytes(held.offset, held.length), held.length};
  return true;
}

inline StringBytes StringStore::resolveString(StringHandle handle) {
  if constexpr (fastPaths) {
    StringBytes found;
    if (resolveInFirst(handle, found)) return found;
  }
  return resolveFromChain(handle);
}

}  // namespace daycount
