/*
 * Formats an arena as a header and one free block, and tells from two words whether it is back in
 * that state, so that a reclaim can return it to the pool.
 */
#include "strings/stringArena.h"

namespace daycount {

using namespace storeFormat;

void StringArena::setTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse) {
  const auto tag = static_cast<std::uint16_t>(size | inUse);
  setWord(offset, tag);
  setWord(offset + size - 2u, tag);
}

void StringArena::setUp(std::uint16_t owner) {
  setWord(0, sentinelTag);
  setWord(arenaFirstFree, arenaHeaderBytes);
  setWord(arenaLastFree, arenaHeaderBytes);
  setWord(arenaOwner, owner);
  setWord(arenaNext, 0);
  // Release reads this word as the trailer before the first block; it must look in use, or that
  // release would try to merge downwards.
  setWord(arenaSentinelTrailer, sentinelTag);
  setTags(arenaHeaderBytes, sizes_->firstFreeBlockBytes, 0);
  setWord(arenaHeaderBytes + blockNextFree, 0);
  setWord(arenaHeaderBytes + blockPrevFree, 0);
}

bool StringArena::isWhollyFree() const {
  return word(arenaFirstFree) == arenaHeaderBytes &&
         word(arenaHeaderBytes) == sizes_->firstFreeBlockBytes;
}

}  // namespace daycount
