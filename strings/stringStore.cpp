#include "strings/stringStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "strings/handleTable.h"
#include "strings/memoryPool.h"
#include "strings/stringArena.h"

namespace daycount {

using namespace storeFormat;

namespace {
// Most strings are a few bytes long: up to 16 are copied in two fixed-size
// moves that may overlap, instead of a library call. `to` and `from` do not
// overlap (a copied string never lies in the block it goes to).
template <std::size_t Chunk>
void copyTwoChunks(std::uint8_t* to, const std::uint8_t* from, std::size_t length) {
  std::uint8_t head[Chunk];
  std::uint8_t tail[Chunk];
  std::memcpy(head, from, Chunk);
  std::memcpy(tail, from + length - Chunk, Chunk);
  std::memcpy(to, head, Chunk);
  std::memcpy(to + length - Chunk, tail, Chunk);
}
// The shortest come first: most copied strings are one to three bytes long.
void copyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t length) {
  if (length < 4) {
    if (length == 1) {
      to[0] = from[0];
    } else {
      copyTwoChunks<2>(to, from, length);
    }
  } else if (length < 8) {
    copyTwoChunks<4>(to, from, length);
  } else if (length <= 16) {
    copyTwoChunks<8>(to, from, length);
  } else {
    std::memcpy(to, from, length);
  }
}

constexpr auto never = [](const auto&, std::uint16_t) { return false; };

StoreLayout checkedLayout(std::span<std::uint8_t> memory, const StoreLayout& layout) {
  const StoreSizes sizes = StoreSizes::fromArena(layout.arenaBytes);
  const bool arenaFits = layout.arenaBytes % paragraphBytes == 0 &&
                         layout.arenaBytes >= smallestArenaBytes &&
                         layout.arenaBytes <= greatestArenaBytes;
  // Paragraph 0 ends the pool's free list, so the pool starts above it.
  const bool poolFits = layout.poolStartParagraph > 0 &&
                        layout.firstTableParagraph * paragraphBytes + sizes.tableBytes <=
                            layout.poolStartParagraph * paragraphBytes &&
                        layout.poolLimitParagraph >= layout.poolStartParagraph &&
                        layout.poolLimitParagraph <= 0x10000 &&
                        layout.poolLimitParagraph * paragraphBytes <= memory.size();
  if (!arenaFits || !poolFits) throw std::invalid_argument("string store layout");
  return layout;
}
}  // namespace

StringStore::StringStore(std::span<std::uint8_t> memory, const StoreLayout& layout,
                         RuntimeErrors& errors)
    : memory_(memory, errors),
      layout_(checkedLayout(memory, layout)),
      sizes_(StoreSizes::fromArena(layout.arenaBytes)),
      errors_(errors),
      firstTable_(memory_, memory.data() + layout_.firstTableParagraph * paragraphBytes,
                  sizes_.tableBytes),
      firstArena_(memory_, memory.data(), 0),
      firstTableEntries_(
          static_cast<std::uint32_t>((firstTable_.usable() - tableHeaderBytes) / entryBytes)),
      greatestTableChain_(handleLimit / sizes_.entriesPerTable),
      greatestArenaChain_((layout_.poolLimitParagraph - layout_.poolStartParagraph) /
                          (sizes_.arenaUnits + poolOverheadUnits)) {}

// ---- the chains --------------------------------------------------------------

template <typename Record, typename Visit>
StringStore::ChainStop StringStore::walkChain(std::uint16_t first, std::uint32_t greatestChain,
                                              Visit visit) {
  ChainStop stop{first, 0, false};
  std::uint32_t visited = 0;
  for (std::uint16_t at = first; at != 0;) {
    if (++visited > greatestChain) memory_.damaged();
    Record record(memory_, at, sizes_);
    const std::uint16_t next = record.next();
    stop.at = at;
    if (visit(record, at)) {
      stop.stopped = true;
      return stop;
    }
    if (next != 0) stop.before = at;
    at = next;
  }
  return stop;
}

template <typename Visit>
StringStore::ChainStop StringStore::walkTables(Visit visit) {
  return walkChain<HandleTable>(layout_.firstTableParagraph, greatestTableChain_, visit);
}

template <typename Visit>
StringStore::ChainStop StringStore::walkArenas(Visit visit) {
  return walkChain<StringArena>(cells_.firstArena, greatestArenaChain_, visit);
}

HandleTable StringStore::firstTable() { return HandleTable(firstTableRegion(), sizes_); }

StringArena StringStore::firstArena() { return StringArena(firstArenaRegion(), sizes_); }

// ---- set-up ----------------------------------------------------------------

void StringStore::setUpStringStore() {
  MemoryPool(memory_, layout_, cells_).reset();
  cells_.firstArena = 0;
  firstArenaKey_ = noFirstArena;
  HandleTable(memory_, layout_.firstTableParagraph, sizes_).build(0, layout_.dataAreaParagraph);
  const std::uint16_t arena = takeFromPool(sizes_.arenaUnits);
  if (arena == 0) errors_.raiseError(poolExhaustedError);
  StringArena(memory_, arena, sizes_).setUp(layout_.dataAreaParagraph);
  cells_.firstArena = arena;
  firstArenaKey_ = arena;
  // Taken from the top of an empty pool, so below its limit.
  firstArena_ = StoreRegion(memory_, memory_.view().memory().data() + arena * paragraphBytes,
                            sizes_.arenaBytes);
}

// ---- allocation --------------------------------------------------------------

StringHandle StringStore::allocateString(std::uint16_t length) { return allocate(length, nullptr); }

StringHandle StringStore::allocateCopy(const std::uint8_t* bytes, std::uint16_t length) {
  return allocate(length, bytes);
}

// The block's owner word and its bytes are written at the place that
// takeFirstFit proved when it gave the block out.
[[gnu::always_inline]] inline StringHandle StringStore::fillTaken(
    HandleTable& table, const TakenEntry& taken, StringArena& arena, const PlacedBlock& block,
    std::uint32_t length, const std::uint8_t* copy) {
  table.fillTaken(taken,
                  {static_cast<std::uint16_t>(length),
                   static_cast<std::uint16_t>(block.offset + blockStringStart), block.arena});
  arena.setTakenOwner(block.offset, taken.handle);
  if (copy != nullptr) copyBytes(arena.takenBytes(block.offset), copy, length);
  return taken.handle;
}

// The first arena's first free blocks and the first table are tried in
// place, as release and resolve do. Anything else is done out of line, so
// that the common path keeps both views in registers and counts no steps.
StringHandle StringStore::allocate(std::uint32_t length, const std::uint8_t* copy) {
  if (length == 0) return 0;
  if (length > sizes_.greatestLength) errors_.raiseError(stringTooLongError);
  const std::uint32_t blockSize = std::max<std::uint32_t>(length + blockOverhead, smallestBlock);
  if (cells_.firstArena == 0) return allocateFromStart(blockSize, length, copy);
  StringArena arena = firstArena();
  const std::uint32_t offset = arena.takeNearFit(blockSize);
  if (offset == 0) return allocateFromStart(blockSize, length, copy);
  // Read again after the block's writes rather than held across them.
  const PlacedBlock block{cells_.firstArena, offset};
  HandleTable table = firstTable();
  if (!table.provenHasFreeEntry()) return handOutBlock(block, length, copy);
  return fillTaken(table, table.takeFreeEntry(), arena, block, length, copy);
}

StringHandle StringStore::allocateFromStart(std::uint32_t blockSize, std::uint32_t length,
                                            const std::uint8_t* copy) {
  PlacedBlock block{cells_.firstArena, 0};
  if (block.arena != 0) block.offset = firstArena().takeFirstFit(blockSize);
  if (block.offset == 0) takeBlockFromChain(blockSize, block);
  return handOutBlock(block, length, copy);
}

StringHandle StringStore::handOutBlock(PlacedBlock block, std::uint32_t length,
                                       const std::uint8_t* copy) {
  StringArena arena(memory_, block.arena, sizes_);
  HandleTable table = firstTable();
  if (table.provenHasFreeEntry()) {
    return fillTaken(table, table.takeFreeEntry(), arena, block, length, copy);
  }
  PlacedHandle handle{{0, 0}, 0, noRuntimeError};
  takeHandleFromChain(handle);
  if (handle.refusal != noRuntimeError) {
    // The block goes back first, so the store stays whole behind the report.
    arena.freeBlock(block.offset);
    errors_.raiseError(handle.refusal);
  }
  table = HandleTable(memory_, handle.table, sizes_);
  return fillTaken(table, handle.taken, arena, block, length, copy);
}

void StringStore::takeBlockFromChain(std::uint32_t blockSize, PlacedBlock& placed) {
  std::uint16_t offset = 0;
  const ChainStop found = walkArenas([&](StringArena& arena, std::uint16_t) {
    offset = arena.takeFirstFit(blockSize);
    return offset != 0;
  });
  if (found.stopped) {
    placed = {found.at, offset};
    return;
  }
  const std::uint16_t fresh = takeFromPool(sizes_.arenaUnits);
  if (fresh == 0) errors_.raiseError(poolExhaustedError);
  StringArena arena(memory_, fresh, sizes_);
  arena.setUp(layout_.dataAreaParagraph);
  // Found after taking from the pool: a reclaim may have shortened the chain.
  StringArena(memory_, walkArenas(never).at, sizes_).setNext(fresh);
  placed = {fresh, arena.takeFirstFit(blockSize)};
}

void StringStore::takeHandleFromChain(PlacedHandle& placed) {
  const ChainStop found =
      walkTables([](const HandleTable& table, std::uint16_t) { return table.hasFreeEntry(); });
  if (found.stopped) {
    // The walk read the header's last word, so the header lies whole.
    placed = {HandleTable(memory_, found.at, sizes_).takeFreeEntry(), found.at, noRuntimeError};
    return;
  }
  // Every table is full, so a reclaim below cannot take any of them away.
  HandleTable last(memory_, found.at, sizes_);
  const std::uint32_t firstHandle = last.lastHandle() + 1u;
  if (firstHandle + sizes_.entriesPerTable >= handleLimit) {
    placed = {{0, 0}, 0, noHandleLeftError};
    return;
  }
  const std::uint16_t fresh = takeFromPool(sizes_.tableUnits);
  if (fresh == 0) {
    placed = {{0, 0}, 0, poolExhaustedError};
    return;
  }
  HandleTable table(memory_, fresh, sizes_);
  table.build(static_cast<std::uint16_t>(firstHandle), layout_.dataAreaParagraph);
  last.setNext(fresh);
  placed = {table.takeFreeEntry(), fresh, noRuntimeError};
}

// ---- the pool and its reclaim --------------------------------------------------

std::uint16_t StringStore::takeFromPool(std::uint16_t units) {
  MemoryPool pool(memory_, layout_, cells_);
  std::uint16_t at = pool.poolAllocate(units);
  if (at == 0) {
    reclaimStringStore();
    at = pool.poolAllocate(units);
  }
  return at;
}

void StringStore::reclaimStringStore() {
  MemoryPool pool(memory_, layout_, cells_);
  // Tables from the end of the chain, while the last is wholly free; never the first.
  for (ChainStop end = walkTables(never);
       end.at != layout_.firstTableParagraph && HandleTable(memory_, end.at, sizes_).isWhollyFree();
       end = walkTables(never)) {
    HandleTable(memory_, end.before, sizes_).setNext(0);
    pool.poolRelease(end.at);
  }
  // Every wholly free arena but the first, wherever it stands in the chain.
  std::uint16_t kept = cells_.firstArena;
  walkArenas([&](StringArena& arena, std::uint16_t at) {
    if (at != cells_.firstArena && arena.isWhollyFree()) {
      StringArena(memory_, kept, sizes_).setNext(arena.next());
      pool.poolRelease(at);
    } else {
      kept = at;
    }
    return false;
  });
}

// ---- release and resolve ---------------------------------------------------

[[gnu::always_inline]] inline bool StringStore::coveringTable(StringHandle handle,
                                                              HandleTable& table) {
  if (table.provenLastHandle() >= handle) return true;
  const ChainStop found = walkTables(
      [handle](const HandleTable& table, std::uint16_t) { return table.lastHandle() >= handle; });
  if (!found.stopped) return false;
  table = HandleTable(memory_, found.at, sizes_);
  table.proveHeader();
  return true;
}

[[gnu::always_inline]] inline StringArena StringStore::arenaAt(std::uint16_t paragraph) {
  return isFirstArena(paragraph) ? firstArena() : StringArena(memory_, paragraph, sizes_);
}

// Nearly every string released lives in the first table and the first arena:
// that case is straight-line code holding few values, and anything else goes
// out of line before the first write, to the general release that starts over
// from the handle. Only reads and checks that passed come before that point, so
// the general release reads and checks the same again and ends the same way.
void StringStore::releaseString(StringHandle handle) {
  if (handle == 0) return;  // the empty string has no storage
  const StoreRegion table = firstTableRegion();
  if (table.provenWord(tableLastHandle) < handle) return releaseBeyondFirst(handle);
  std::uint8_t* const entry = firstTableEntry(table, handle);
  const HandleEntry held = loadEntry(entry);
  if (held.length == 0) memory_.damaged();
  if (held.offset < arenaHeaderBytes + blockStringStart) memory_.damaged();
  if (!isFirstArena(held.arena)) return releaseBeyondFirst(handle);
  const std::uint32_t block = held.offset - std::uint32_t{blockStringStart};
  const std::uint32_t size = firstArena().checkOwnedBlock(block, handle, held.length);
  HandleTable(table, sizes_).giveBackRead(entry, handle);
  // A view made again after the entry's writes: its base and bound are read
  // again then, instead of being held through the checks above.
  StringArena arena = firstArena();
  if (arena.followedByFreeInWhole(block, size)) return freeFollowedByFreeInFirst(block, size);
  arena.freeFollowedByUsed(block, size);
}

void StringStore::freeFollowedByFreeInFirst(std::uint32_t block, std::uint32_t size) {
  firstArena().freeFollowedByFree(block, size);
}

// The walks run only when the handle or the arena lies beyond the first.
void StringStore::releaseBeyondFirst(StringHandle handle) {
  HandleTable table = firstTable();
  if (!coveringTable(handle, table)) memory_.damaged();
  const HandleEntry held = table.entry(handle);
  // Checked before anything changes: a wrong arena word or a block that is
  // not this handle's must not free storage that someone else owns. Two
  // tests, not one `||`: each is then a branch of its own instead of both
  // being worked out and combined.
  if (held.length == 0) memory_.damaged();
  if (held.offset < arenaHeaderBytes + blockStringStart) memory_.damaged();
  const auto isHeld = [&held](const StringArena&, std::uint16_t at) { return at == held.arena; };
  if (!isFirstArena(held.arena) && !walkArenas(isHeld).stopped) memory_.damaged();
  StringArena arena = arenaAt(held.arena);
  const std::uint32_t block = held.offset - std::uint32_t{blockStringStart};
  const std::uint32_t size = arena.checkOwnedBlock(block, handle, held.length);
  table.giveBack(handle);
  arena.freeCheckedBlock(block, size);
}

StringBytes StringStore::resolveBeyondFirst(StringHandle handle) {
  HandleTable table = firstTable();
  if (!coveringTable(handle, table)) return {};
  return resolveIn(table, handle);
}

[[gnu::always_inline]] inline StringBytes StringStore::resolveIn(const HandleTable& table,
                                                                 StringHandle handle) {
  const HandleEntry held = table.entry(handle);
  if (held.length == 0) return {};
  return {arenaAt(held.arena).stringBytes(held.offset, held.length), held.length};
}

}  // namespace daycount
