/*
 * Hands out and takes back runs of 16-byte units, keeping its bookkeeping in tags at both ends of
 * each block. Allocation walks the free list first and raises the top only when no listed block is
 * large enough. Release uses the tags to find the neighbours, merges the free ones, and either
 * lowers the top or lists the merged block. Tag and link accesses go through fieldAddress, so a
 * corrupt link or size that leads outside the pool raises damage instead of touching other memory.
 */
#include "strings/memoryPool.h"

namespace daycount {

using namespace storeFormat;

namespace {
// A free list longer than the pool has pairs of units is a cycle.
std::uint32_t greatestFreeList(const StoreLayout& layout) {
  // Even an empty block takes two units, so a pool of 100 units holds at most 50 blocks and the
  // bound is 51.
  return (layout.poolLimitParagraph - layout.poolStartParagraph) / poolOverheadUnits + 1;
}
}  // namespace

std::uint32_t MemoryPool::fieldAddress(std::uint32_t paragraph, std::uint16_t offset) const {
  // Every block lies between the pool's start and its top.
  if (paragraph < layout_.poolStartParagraph || paragraph >= cells_.poolTopParagraph) {
    memory_.damaged();
  }
  return paragraph * paragraphBytes + offset;
}

std::uint16_t MemoryPool::field(std::uint32_t paragraph, std::uint16_t offset) const {
  return memory_.word(fieldAddress(paragraph, offset));
}

void MemoryPool::setField(std::uint32_t paragraph, std::uint16_t offset, std::uint16_t value) {
  memory_.setWord(fieldAddress(paragraph, offset), value);
}

void MemoryPool::mark(std::uint32_t header, std::uint32_t units, std::uint16_t state) {
  // With the header at 100 and 5 data units, the trailer is at 106 and the next block starts at
  // 107. The links are left alone.
  const std::uint32_t trailer = header + 1 + units;
  setField(header, poolSize, static_cast<std::uint16_t>(units));
  setField(header, poolState, state);
  setField(trailer, poolSize, static_cast<std::uint16_t>(units));
  setField(trailer, poolState, state);
}

// The list has no sentinel: a previous link of 0 stands for the head cell,
// a next link of 0 for the end.
void MemoryPool::setNextOf(std::uint16_t header, std::uint16_t next) {
  if (header == 0) {
    cells_.poolFreeHead = next;
  } else {
    setField(header, poolNextFree, next);
  }
}

void MemoryPool::setPreviousOf(std::uint16_t header, std::uint16_t previous) {
  // No cell records the list's last block, so an end link of 0 needs no update.
  if (header != 0) setField(header, poolPrevFree, previous);
}

void MemoryPool::unlink(std::uint32_t header) {
  const std::uint16_t next = field(header, poolNextFree);
  const std::uint16_t previous = field(header, poolPrevFree);
  setNextOf(previous, next);
  setPreviousOf(next, previous);
}

void MemoryPool::pushFront(std::uint32_t header) {
  const std::uint16_t oldHead = cells_.poolFreeHead;
  setField(header, poolNextFree, oldHead);
  setField(header, poolPrevFree, 0);
  setPreviousOf(oldHead, static_cast<std::uint16_t>(header));
  setNextOf(0, static_cast<std::uint16_t>(header));
}

void MemoryPool::reset() {
  cells_.poolTopParagraph = layout_.poolStartParagraph;
  cells_.poolFreeHead = 0;
}

std::uint16_t MemoryPool::poolAllocate(std::uint16_t units) {
  std::uint32_t steps = 0;
  for (std::uint32_t at = cells_.poolFreeHead; at != 0; at = field(at, poolNextFree)) {
    if (++steps > greatestFreeList(layout_) || field(at, poolState) != poolFree) {
      memory_.damaged();
    }
    const std::uint16_t size = field(at, poolSize);
    if (size < units) continue;
    const std::uint32_t excess = size - units;
    // For a request of 10 units, a block of 14 is taken whole and keeps size 14 in its tags; a
    // block of 15 is split, leaving a rest of 3 data units after its own header and trailer.
    if (excess < poolWholeSpareUnits) {
      unlink(at);
      mark(at, size, poolInUse);
    } else {
      // The upper rest takes the block's place in the list.
      const std::uint32_t rest = at + poolOverheadUnits + units;
      const std::uint16_t next = field(at, poolNextFree);
      const std::uint16_t previous = field(at, poolPrevFree);
      mark(at, units, poolInUse);
      // The rest's trailer falls on the old block's trailer unit, so the blocks still tile the
      // pool.
      mark(rest, excess - poolOverheadUnits, poolFree);
      setField(rest, poolNextFree, next);
      setField(rest, poolPrevFree, previous);
      setNextOf(previous, static_cast<std::uint16_t>(rest));
      setPreviousOf(next, static_cast<std::uint16_t>(rest));
    }
    return static_cast<std::uint16_t>(at + 1);
  }
  const std::uint32_t at = cells_.poolTopParagraph;
  // The sum is 32 bits wide, so a limit of 65536 compares correctly; a block ending exactly at the
  // limit fits.
  if (at + units + poolOverheadUnits > layout_.poolLimitParagraph) return 0;
  // The top must rise before mark, because fieldAddress refuses units at or above it.
  cells_.poolTopParagraph = at + units + poolOverheadUnits;
  mark(at, units, poolInUse);
  return static_cast<std::uint16_t>(at + 1);
}

void MemoryPool::poolRelease(std::uint16_t dataParagraph) {
  // 0 is what poolAllocate returns on failure, and subtracting 1 from it would wrap.
  if (dataParagraph == 0) memory_.damaged();
  const std::uint32_t at = dataParagraph - 1u;
  const std::uint16_t size = field(at, poolSize);
  if (field(at, poolState) != poolInUse || field(at + 1 + size, poolSize) != size ||
      field(at + 1 + size, poolState) != poolInUse) {
    memory_.damaged();
  }
  std::uint32_t start = at;
  std::uint32_t end = at + size + poolOverheadUnits;
  if (at > layout_.poolStartParagraph) {
    const std::uint16_t before = field(at - 1, poolSize);
    const std::uint16_t beforeState = field(at - 1, poolState);
    if (beforeState == poolFree) {
      // Checked before the subtraction below, which could otherwise pass the pool's start and
      // wrap.
      if (before + poolOverheadUnits > at - layout_.poolStartParagraph) memory_.damaged();
      const std::uint32_t header = at - poolOverheadUnits - before;
      if (field(header, poolSize) != before || field(header, poolState) != poolFree) {
        memory_.damaged();
      }
      // A free neighbour leaves the list here, since the merged block is listed again under its
      // own header or falls back above the top.
      unlink(header);
      start = header;
    } else if (beforeState != poolInUse) {
      memory_.damaged();
    }
  }
  while (end < cells_.poolTopParagraph) {
    const std::uint16_t after = field(end, poolSize);
    const std::uint16_t afterState = field(end, poolState);
    if (afterState == poolInUse) break;
    if (afterState != poolFree || field(end + 1 + after, poolSize) != after ||
        field(end + 1 + after, poolState) != poolFree) {
      memory_.damaged();
    }
    unlink(end);
    end += after + poolOverheadUnits;
  }
  if (end == cells_.poolTopParagraph) {
    // With the top at 200, releasing the block at 180 with 18 data units lowers it to 180, or to
    // 170 if a free block of 8 units lies just before.
    cells_.poolTopParagraph = start;  // nothing above it: not listed
    return;
  }
  // Inner tags become data space: two merged blocks of 10 units span 24 and give one of 22.
  mark(start, end - start - poolOverheadUnits, poolFree);
  pushFront(start);
}

}  // namespace daycount
