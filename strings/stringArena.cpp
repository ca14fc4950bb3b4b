#include "strings/stringArena.h"

namespace daycount {

using namespace storeFormat;

void StringArena::setTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse) {
  const auto tag = static_cast<std::uint16_t>(size | inUse);
  setWord(offset, tag);
  setWord(offset + size - 2u, tag);
}

void StringArena::setProvenTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse) {
  const auto tag = static_cast<std::uint16_t>(size | inUse);
  region_.setProvenWord(offset, tag);
  region_.setProvenWord(offset + size - 2u, tag);
}

// The block must lie inside the arena and inside the memory block. The
// region's bound is the smaller of the two, so one comparison with it is both
// checks, and it proves the trailer's place too.
std::uint16_t StringArena::blockTag(std::uint32_t offset) const {
  if (offset < arenaHeaderBytes || offset + 2u > region_.usable()) region_.damaged();
  return region_.provenWord(offset);
}

std::uint16_t StringArena::freeSize(std::uint32_t offset) const {
  const std::uint16_t tag = blockTag(offset);
  if ((tag & inUseBit) != 0 || tag < smallestBlock || offset + tag > region_.usable() ||
      region_.provenWord(offset + tag - 2u) != tag) {
    region_.damaged();
  }
  return tag;
}

std::uint16_t StringArena::usedSize(std::uint32_t offset) const {
  const std::uint16_t tag = blockTag(offset);
  const auto size = static_cast<std::uint16_t>(tag & ~inUseBit);
  if ((tag & inUseBit) == 0 || size < smallestBlock || offset + size > region_.usable() ||
      region_.provenWord(offset + size - 2u) != tag) {
    region_.damaged();
  }
  return size;
}

// With the header as node 0 the list has no ends to treat apart: a link of 0
// reads and writes the header's first-free and last-free words. The block's
// own links lie inside it (its tags were checked); its neighbours' are links
// read from memory and checked.
void StringArena::unlink(std::uint16_t offset) {
  const std::uint16_t next = region_.provenWord(offset + blockNextFree);
  const std::uint16_t previous = region_.provenWord(offset + blockPrevFree);
  setWord(previous + blockNextFree, next);
  setWord(next + blockPrevFree, previous);
}

void StringArena::replaceInList(std::uint16_t offset, std::uint16_t replacement) {
  const std::uint16_t next = region_.provenWord(offset + blockNextFree);
  const std::uint16_t previous = region_.provenWord(offset + blockPrevFree);
  region_.setProvenWord(replacement + blockNextFree, next);
  region_.setProvenWord(replacement + blockPrevFree, previous);
  setWord(previous + blockNextFree, replacement);
  setWord(next + blockPrevFree, replacement);
}

void StringArena::pushFront(std::uint16_t offset) {
  const std::uint16_t first = word(arenaFirstFree);
  region_.setProvenWord(offset + blockNextFree, first);
  region_.setProvenWord(offset + blockPrevFree, 0);
  setWord(first + blockPrevFree, offset);
  setWord(arenaFirstFree, offset);
}

void StringArena::setUp(std::uint16_t owner) {
  setWord(0, sentinelTag);
  setWord(arenaFirstFree, arenaHeaderBytes);
  setWord(arenaLastFree, arenaHeaderBytes);
  setWord(arenaOwner, owner);
  setWord(arenaNext, 0);
  setWord(arenaSentinelTrailer, sentinelTag);
  setTags(arenaHeaderBytes, sizes_->firstFreeBlockBytes, 0);
  setWord(arenaHeaderBytes + blockNextFree, 0);
  setWord(arenaHeaderBytes + blockPrevFree, 0);
}

std::uint16_t StringArena::takeFirstFit(std::uint16_t blockSize) {
  std::uint32_t steps = 0;
  // freeSize proves each block's place, so its links and tags need no check.
  for (std::uint16_t at = word(arenaFirstFree); at != 0;
       at = region_.provenWord(at + blockNextFree)) {
    if (++steps > sizes_->arenaBytes / smallestBlock) region_.damaged();  // a cycle
    const std::uint16_t size = freeSize(at);
    if (size < blockSize) continue;
    if (size - blockSize < wholeBlockSpare) {
      unlink(at);
      setProvenTags(at, size, inUseBit);
      return at;
    }
    // The lower part stays free where it is; the string takes the upper part.
    const auto lower = static_cast<std::uint16_t>(size - blockSize);
    setProvenTags(at, lower, 0);
    const auto taken = static_cast<std::uint16_t>(at + lower);
    setProvenTags(taken, blockSize, inUseBit);
    return taken;
  }
  return 0;
}

// The block's tags were checked, so its place and the word before it (the
// sentinel trailer for the first block) are proven; so is each neighbour's
// after freeSize, and every merged block lies between them.
void StringArena::freeCheckedBlock(std::uint16_t offset, std::uint16_t size) {
  const std::uint16_t before = region_.provenWord(offset - 2u);
  const std::uint32_t end = offset + size;
  const bool afterFree = end < sizes_->arenaBytes && (word(end) & inUseBit) == 0;
  if ((before & inUseBit) == 0) {
    if (before > offset - arenaHeaderBytes) region_.damaged();
    const auto previous = static_cast<std::uint16_t>(offset - before);
    if (freeSize(previous) != before) region_.damaged();
    auto merged = static_cast<std::uint16_t>(before + size);
    if (afterFree) {
      merged = static_cast<std::uint16_t>(merged + freeSize(end));
      unlink(static_cast<std::uint16_t>(end));
    }
    setProvenTags(previous, merged, 0);
  } else if (afterFree) {
    const std::uint16_t after = freeSize(end);
    replaceInList(static_cast<std::uint16_t>(end), offset);
    setProvenTags(offset, static_cast<std::uint16_t>(size + after), 0);
  } else {
    setProvenTags(offset, size, 0);
    pushFront(offset);
  }
}

std::uint16_t StringArena::checkOwnedBlock(std::uint16_t offset, std::uint16_t handle,
                                           std::uint16_t length) const {
  const std::uint16_t size = usedSize(offset);
  if (region_.provenWord(offset + blockOwner) != handle || length + blockOverhead > size)
    region_.damaged();
  return size;
}

bool StringArena::isWhollyFree() const {
  return word(arenaFirstFree) == arenaHeaderBytes &&
         word(arenaHeaderBytes) == sizes_->firstFreeBlockBytes;
}

}  // namespace daycount
