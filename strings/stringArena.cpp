#include "strings/stringArena.h"

namespace daycount {

using namespace storeFormat;

void StringArena::setTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse) {
  const auto tag = static_cast<std::uint16_t>(size | inUse);
  setWord(offset, tag);
  setWord(offset + size - 2u, tag);
}

std::uint16_t StringArena::freeSize(std::uint32_t offset) const {
  if (offset < arenaHeaderBytes) region_.damaged();
  const std::uint16_t tag = word(offset);
  if ((tag & inUseBit) != 0 || tag < smallestBlock || offset + tag > sizes_.arenaBytes ||
      word(offset + tag - 2u) != tag) {
    region_.damaged();
  }
  return tag;
}

std::uint16_t StringArena::usedSize(std::uint32_t offset) const {
  if (offset < arenaHeaderBytes) region_.damaged();
  const std::uint16_t tag = word(offset);
  const auto size = static_cast<std::uint16_t>(tag & ~inUseBit);
  if ((tag & inUseBit) == 0 || size < smallestBlock || offset + size > sizes_.arenaBytes ||
      word(offset + size - 2u) != tag) {
    region_.damaged();
  }
  return size;
}

// With the header as node 0 the list has no ends to treat apart: a link of 0
// reads and writes the header's first-free and last-free words.
void StringArena::unlink(std::uint16_t offset) {
  const std::uint16_t next = word(offset + blockNextFree);
  const std::uint16_t previous = word(offset + blockPrevFree);
  setWord(previous + blockNextFree, next);
  setWord(next + blockPrevFree, previous);
}

void StringArena::replaceInList(std::uint16_t offset, std::uint16_t replacement) {
  const std::uint16_t next = word(offset + blockNextFree);
  const std::uint16_t previous = word(offset + blockPrevFree);
  setWord(replacement + blockNextFree, next);
  setWord(replacement + blockPrevFree, previous);
  setWord(previous + blockNextFree, replacement);
  setWord(next + blockPrevFree, replacement);
}

void StringArena::pushFront(std::uint16_t offset) {
  const std::uint16_t first = word(arenaFirstFree);
  setWord(offset + blockNextFree, first);
  setWord(offset + blockPrevFree, 0);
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
  setTags(arenaHeaderBytes, sizes_.firstFreeBlockBytes, 0);
  setWord(arenaHeaderBytes + blockNextFree, 0);
  setWord(arenaHeaderBytes + blockPrevFree, 0);
}

std::uint16_t StringArena::takeFirstFit(std::uint16_t blockSize) {
  std::uint32_t steps = 0;
  for (std::uint16_t at = word(arenaFirstFree); at != 0; at = word(at + blockNextFree)) {
    if (++steps > sizes_.arenaBytes / smallestBlock) region_.damaged();  // a cycle
    const std::uint16_t size = freeSize(at);
    if (size < blockSize) continue;
    if (size - blockSize < wholeBlockSpare) {
      unlink(at);
      setTags(at, size, inUseBit);
      return at;
    }
    // The lower part stays free where it is; the string takes the upper part.
    const auto lower = static_cast<std::uint16_t>(size - blockSize);
    setTags(at, lower, 0);
    const auto taken = static_cast<std::uint16_t>(at + lower);
    setTags(taken, blockSize, inUseBit);
    return taken;
  }
  return 0;
}

void StringArena::freeCheckedBlock(std::uint16_t offset, std::uint16_t size) {
  const std::uint16_t before = word(offset - 2u);  // the sentinel trailer for the first block
  const std::uint32_t end = offset + size;
  const bool afterFree = end < sizes_.arenaBytes && (word(end) & inUseBit) == 0;
  if ((before & inUseBit) == 0) {
    if (before > offset - arenaHeaderBytes) region_.damaged();
    const auto previous = static_cast<std::uint16_t>(offset - before);
    if (freeSize(previous) != before) region_.damaged();
    auto merged = static_cast<std::uint16_t>(before + size);
    if (afterFree) {
      merged = static_cast<std::uint16_t>(merged + freeSize(end));
      unlink(static_cast<std::uint16_t>(end));
    }
    setTags(previous, merged, 0);
  } else if (afterFree) {
    const std::uint16_t after = freeSize(end);
    replaceInList(static_cast<std::uint16_t>(end), offset);
    setTags(offset, static_cast<std::uint16_t>(size + after), 0);
  } else {
    setTags(offset, size, 0);
    pushFront(offset);
  }
}

std::uint16_t StringArena::checkOwnedBlock(std::uint16_t offset, std::uint16_t handle,
                                           std::uint16_t length) const {
  const std::uint16_t size = usedSize(offset);
  if (word(offset + blockOwner) != handle || length + blockOverhead > size) region_.damaged();
  return size;
}

bool StringArena::isWhollyFree() const {
  return word(arenaFirstFree) == arenaHeaderBytes &&
         word(arenaHeaderBytes) == sizes_.firstFreeBlockBytes;
}

}  // namespace daycount
