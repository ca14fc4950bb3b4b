#include "strings/stringStore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "strings/memoryPool.h"

namespace daycount {

using namespace storeFormat;

namespace {
// Most strings are a few bytes long: up to 16 are copied in two fixed-size
// moves that may overlap each other. `to` and `from` do not overlap (a
// copied string never lies in the block it goes to).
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
  if constexpr (fastPaths) {
    if (length < 4) {
      if (length == 1) {
        to[0] = from[0];
      } else {
        copyTwoChunks<2>(to, from, length);
      }
      return;
    }
    if (length < 8) return copyTwoChunks<4>(to, from, length);
    if (length <= 16) return copyTwoChunks<8>(to, from, length);
  }
  std::memcpy(to, from, length);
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
      firstTableEntries_(HandleTable::entriesWithin(firstTable_)),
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

StringHandle StringStore::allocate(std::uint32_t length, const std::uint8_t* copy) {
  if (length == 0) return 0;
  if (length > sizes_.greatestLength) errors_.raiseError(stringTooLongError);
  const std::uint32_t blockSize = std::max<std::uint32_t>(length + blockOverhead, smallestBlock);
  if constexpr (fastPaths) {
    // The walks' first steps: the first arena's first free blocks, the first
    // table. Anything else starts over from the first arena.
    if (cells_.firstArena != 0) {
      StringArena arena = firstArena();
      const std::uint32_t offset = arena.takeFirstFit(blockSize, StringArena::nearFreeBlocks);
      if (offset != 0) {
        const PlacedBlock block{cells_.firstArena, offset};
        HandleTable table = firstTable();
        if (!table.provenHasFreeEntry()) return handOutBlock(block, length, copy);
        return fillTaken(table, table.takeFreeEntry(), arena, block, length, copy);
      }
    }
  }
  return allocateFromChain(blockSize, length, copy);
}

StringHandle StringStore::allocateFromChain(std::uint32_t blockSize, std::uint32_t length,
                                            const std::uint8_t* copy) {
  PlacedBlock block{0, 0};
  takeBlockFromChain(blockSize, block);
  return handOutBlock(block, length, copy);
}

StringHandle StringStore::handOutBlock(PlacedBlock block, std::uint32_t length,
                                       const std::uint8_t* copy) {
  StringArena arena(memory_, block.arena, sizes_);
  PlacedHandle handle{{0, 0}, 0, noRuntimeError};
  takeHandleFromChain(handle);
  if (handle.refusal != noRuntimeError) {
    // The block goes back first, so the store stays whole behind the report.
    arena.freeBlock(block.offset);
    errors_.raiseError(handle.refusal);
  }
  HandleTable table(memory_, handle.table, sizes_);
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

std::optional<HandleTable> StringStore::coveringTable(StringHandle handle) {
  const ChainStop found = walkTables(
      [handle](const HandleTable& table, std::uint16_t) { return table.lastHandle() >= handle; });
  if (!found.stopped) return std::nullopt;
  HandleTable table(memory_, found.at, sizes_);
  table.proveHeader();
  return table;
}

inline StringArena StringStore::chainArena(std::uint16_t paragraph) {
  if constexpr (fastPaths) {
    if (isFirstArena(paragraph)) return firstArena();
  }
  checkInChain(paragraph);
  return StringArena(memory_, paragraph, sizes_);
}

void StringStore::checkInChain(std::uint16_t paragraph) {
  const auto isAt = [paragraph](const StringArena&, std::uint16_t at) { return at == paragraph; };
  if (!walkArenas(isAt).stopped) memory_.damaged();
}

void StringStore::releaseString(StringHandle handle) {
  if (handle == 0) return;  // the empty string has no storage
  if constexpr (fastPaths) {
    // The walk's first step, on the view made once.
    HandleTable table = firstTable();
    if (table.provenLastHandle() >= handle) return releaseIn(table, handle);
  }
  releaseFromChain(handle);
}

void StringStore::releaseFromChain(StringHandle handle) {
  std::optional<HandleTable> table = coveringTable(handle);
  if (!table) memory_.damaged();
  releaseIn(*table, handle);
}

[[gnu::always_inline]] inline void StringStore::releaseIn(HandleTable& table, StringHandle handle) {
  std::uint8_t* const entry = table.entryOf(handle);
  const HandleEntry held = loadEntry(entry);
  // Checked before anything changes: a free entry given back would make its
  // list loop, and a wrong arena word or a block that is not this handle's
  // must not free storage that someone else owns.
  if (held.length == 0) memory_.damaged();
  if (held.offset < arenaHeaderBytes + blockStringStart) memory_.damaged();
  StringArena arena = chainArena(held.arena);
  const std::uint32_t block = held.offset - std::uint32_t{blockStringStart};
  const std::uint32_t size = arena.checkOwnedBlock(block, handle, held.length);
  table.giveBack(entry, handle);
  arena.freeCheckedBlock(block, size);
}

StringBytes StringStore::resolveFromChain(StringHandle handle) {
  handle &= static_cast<StringHandle>(~inUseBit);
  if (handle == 0) return {};
  const std::optional<HandleTable> table = coveringTable(handle);
  if (!table) return {};
  const HandleEntry held = table->entry(handle);
  if (held.length == 0) return {};
  return {StringArena(memory_, held.arena, sizes_).stringBytes(held.offset, held.length),
          held.length};
}

}  // namespace daycount
