#include "strings/stringStore.h"

#include <algorithm>
#include <stdexcept>

#include "strings/handleTable.h"
#include "strings/memoryPool.h"
#include "strings/stringArena.h"

namespace daycount {

using namespace storeFormat;

namespace {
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
      greatestTableChain_(handleLimit / sizes_.entriesPerTable),
      greatestArenaChain_((layout_.poolLimitParagraph - layout_.poolStartParagraph) /
                          (sizes_.arenaUnits + poolOverheadUnits)) {}

// ---- set-up ----------------------------------------------------------------

void StringStore::setUpStringStore() {
  MemoryPool(memory_, layout_, cells_).reset();
  cells_.firstArena = 0;
  HandleTable(memory_, layout_.firstTableParagraph, sizes_).build(0, layout_.dataAreaParagraph);
  const std::uint16_t arena = takeFromPool(sizes_.arenaUnits);
  if (arena == 0) errors_.raiseError(poolExhaustedError);
  StringArena(memory_, arena, sizes_).setUp(layout_.dataAreaParagraph);
  cells_.firstArena = arena;
}

// ---- allocation --------------------------------------------------------------

StringHandle StringStore::allocateString(std::uint16_t length) { return allocate(length, nullptr); }

StringHandle StringStore::allocateCopy(const std::uint8_t* bytes, std::uint16_t length) {
  return allocate(length, bytes);
}

StringHandle StringStore::allocate(std::uint16_t length, const std::uint8_t* copy) {
  if (length == 0) return 0;
  if (length > sizes_.greatestLength) errors_.raiseError(stringTooLongError);
  const auto blockSize =
      std::max<std::uint16_t>(static_cast<std::uint16_t>(length + blockOverhead), smallestBlock);
  PlacedBlock block;
  takeBlock(blockSize, block);
  StringArena arena(memory_, block.arena, sizes_);
  PlacedHandle handle;
  takeHandle(handle);
  if (handle.refusal != 0) {
    // The block goes back first, so the store stays whole behind the report.
    arena.freeBlock(block.offset);
    errors_.raiseError(handle.refusal);
  }
  HandleTable(memory_, handle.table, sizes_)
      .fill(handle.handle,
            {length, static_cast<std::uint16_t>(block.offset + blockStringStart), block.arena});
  arena.setOwner(block.offset, handle.handle);
  if (copy != nullptr) {
    const auto start = static_cast<std::uint16_t>(block.offset + blockStringStart);
    std::copy_n(copy, length, arena.stringBytes(start, length));
  }
  return handle.handle;
}

void StringStore::takeBlock(std::uint16_t blockSize, PlacedBlock& placed) {
  std::uint32_t steps = 0;
  for (std::uint16_t at = cells_.firstArena; at != 0;) {
    if (++steps > greatestArenaChain_) memory_.damaged();
    StringArena arena(memory_, at, sizes_);
    const std::uint16_t offset = arena.takeFirstFit(blockSize);
    if (offset != 0) {
      placed = {at, offset};
      return;
    }
    at = arena.next();
  }
  const std::uint16_t fresh = takeFromPool(sizes_.arenaUnits);
  if (fresh == 0) errors_.raiseError(poolExhaustedError);
  StringArena arena(memory_, fresh, sizes_);
  arena.setUp(layout_.dataAreaParagraph);
  // Found after taking from the pool: a reclaim may have shortened the chain.
  StringArena(memory_, lastArena(), sizes_).setNext(fresh);
  placed = {fresh, arena.takeFirstFit(blockSize)};
}

std::uint16_t StringStore::lastArena() {
  std::uint16_t at = cells_.firstArena;
  std::uint32_t steps = 0;
  for (std::uint16_t next = StringArena(memory_, at, sizes_).next(); next != 0;
       next = StringArena(memory_, at, sizes_).next()) {
    if (++steps > greatestArenaChain_) memory_.damaged();
    at = next;
  }
  return at;
}

void StringStore::takeHandle(PlacedHandle& placed) {
  std::uint16_t at = layout_.firstTableParagraph;
  for (std::uint32_t steps = 0;; ++steps) {
    if (steps > greatestTableChain_) memory_.damaged();
    HandleTable table(memory_, at, sizes_);
    if (table.hasFreeEntry()) {
      placed = {table.takeFreeEntry(), at, 0};
      return;
    }
    if (table.next() == 0) break;
    at = table.next();
  }
  // Every table is full, so a reclaim below cannot take any of them away.
  HandleTable last(memory_, at, sizes_);
  const std::uint32_t firstHandle = last.lastHandle() + 1u;
  if (firstHandle + sizes_.entriesPerTable >= handleLimit) {
    placed = {0, 0, noHandleLeftError};
    return;
  }
  const std::uint16_t fresh = takeFromPool(sizes_.tableUnits);
  if (fresh == 0) {
    placed = {0, 0, poolExhaustedError};
    return;
  }
  HandleTable table(memory_, fresh, sizes_);
  table.build(static_cast<std::uint16_t>(firstHandle), layout_.dataAreaParagraph);
  last.setNext(fresh);
  placed = {table.takeFreeEntry(), fresh, 0};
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
  for (;;) {
    std::uint16_t before = layout_.firstTableParagraph;
    std::uint16_t last = before;
    std::uint32_t steps = 0;
    for (std::uint16_t next = HandleTable(memory_, last, sizes_).next(); next != 0;
         next = HandleTable(memory_, last, sizes_).next()) {
      if (++steps > greatestTableChain_) memory_.damaged();
      before = last;
      last = next;
    }
    if (last == layout_.firstTableParagraph || !HandleTable(memory_, last, sizes_).isWhollyFree()) {
      break;
    }
    HandleTable(memory_, before, sizes_).setNext(0);
    pool.poolRelease(last);
  }
  if (cells_.firstArena == 0) return;
  std::uint16_t kept = cells_.firstArena;
  std::uint32_t steps = 0;
  for (std::uint16_t next = StringArena(memory_, kept, sizes_).next(); next != 0;
       next = StringArena(memory_, kept, sizes_).next()) {
    if (++steps > greatestArenaChain_) memory_.damaged();
    StringArena candidate(memory_, next, sizes_);
    if (candidate.isWhollyFree()) {
      StringArena(memory_, kept, sizes_).setNext(candidate.next());
      pool.poolRelease(next);
    } else {
      kept = next;
    }
  }
}

// ---- release and resolve ---------------------------------------------------

std::uint32_t StringStore::tableCovering(StringHandle handle) {
  std::uint16_t at = layout_.firstTableParagraph;
  for (std::uint32_t steps = 0; steps <= greatestTableChain_; ++steps) {
    HandleTable table(memory_, at, sizes_);
    if (table.lastHandle() >= handle) return at;
    if (table.next() == 0) return noTable;
    at = table.next();
  }
  memory_.damaged();
}

void StringStore::releaseString(StringHandle handle) {
  if (handle == 0) return;  // the empty string has no storage
  const std::uint32_t at = tableCovering(handle);
  if (at == noTable) memory_.damaged();
  HandleTable table(memory_, static_cast<std::uint16_t>(at), sizes_);
  const HandleEntry held = table.entry(handle);
  // Checked before anything changes: a wrong arena word or a block that is
  // not this handle's must not free storage that someone else owns.
  if (held.length == 0 || held.offset < arenaHeaderBytes + blockStringStart) memory_.damaged();
  bool onChain = false;
  std::uint32_t steps = 0;
  for (std::uint16_t arena = cells_.firstArena; arena != 0 && !onChain;
       arena = StringArena(memory_, arena, sizes_).next()) {
    if (++steps > greatestArenaChain_) memory_.damaged();
    onChain = arena == held.arena;
  }
  if (!onChain) memory_.damaged();
  StringArena arena(memory_, held.arena, sizes_);
  const auto block = static_cast<std::uint16_t>(held.offset - blockStringStart);
  const std::uint16_t size = arena.checkOwnedBlock(block, handle, held.length);
  table.giveBack(handle);
  arena.freeCheckedBlock(block, size);
}

StringBytes StringStore::resolveString(StringHandle handle) {
  handle &= static_cast<StringHandle>(~inUseBit);
  if (handle == 0) return {};
  const std::uint32_t at = tableCovering(handle);
  if (at == noTable) return {};
  const HandleEntry held =
      HandleTable(memory_, static_cast<std::uint16_t>(at), sizes_).entry(handle);
  if (held.length == 0) return {};
  return {StringArena(memory_, held.arena, sizes_).stringBytes(held.offset, held.length),
          held.length};
}

}  // namespace daycount
