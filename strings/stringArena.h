// A StringArena: arenaBytes of one pool block holding strings in tagged
// blocks, with a doubly linked free list whose sentinel is the arena's own
// 12-byte header (pictured in storeFormat.h).
//
// A view over the memory block: an arena is named by its data paragraph and
// keeps all of its state in its own bytes. Every access stays inside the
// arena; a tag or link that would lead outside raises 242.
#pragma once

#include <cstdint>

#include "strings/storeFormat.h"

namespace daycount {

class StringArena {
 public:
  // How many free blocks an allocation looks at first, in the first arena,
  // where nearly every allocation finds its block.
  static constexpr std::uint32_t nearFreeBlocks = 2;
  StringArena(StoreMemory& memory, std::uint16_t paragraph, const StoreSizes& sizes)
      : region_(memory, paragraph * paragraphBytes, sizes.arenaBytes), sizes_(&sizes) {}
  // An arena that lies whole inside the memory block.
  StringArena(const StoreRegion& whole, const StoreSizes& sizes) : region_(whole), sizes_(&sizes) {}

  // The header and one free block over the rest of the arena.
  void setUp(std::uint16_t owner);
  std::uint16_t next() const { return region_.word(storeFormat::arenaNext); }
  void setNext(std::uint16_t paragraph) { region_.setWord(storeFormat::arenaNext, paragraph); }

  // First fit along the free list; returns the offset of a block of at least
  // `blockSize` now marked in use, or 0 when no free block is large enough.
  std::uint16_t takeFirstFit(std::uint32_t blockSize) {
    return static_cast<std::uint16_t>(takeFirstFit(blockSize, sizes_->greatestFreeBlocks));
  }
  // The same among the first `mostBlocks` blocks of the list only; 0 when
  // none of them fits. Only reads and checks come before that answer, so the
  // caller may then start over with the whole list and meet the same checks
  // at the same steps. A list longer than greatestFreeBlocks is a cycle: 242.
  std::uint32_t takeFirstFit(std::uint32_t blockSize, std::uint32_t mostBlocks);
  // Frees the in-use block at `offset`, merging it with free neighbours.
  void freeBlock(std::uint16_t offset) { freeCheckedBlock(offset, usedSize(offset)); }
  // The same for a block whose tags were just checked (checkOwnedBlock gave
  // its size): a release reads them once, not twice.
  void freeCheckedBlock(std::uint32_t offset, std::uint32_t size);
  // Checks that `offset` is an in-use block owned by `handle` that can hold
  // `length` bytes and returns its size; raises 242 otherwise.
  std::uint32_t checkOwnedBlock(std::uint32_t offset, std::uint16_t handle,
                                std::uint16_t length) const;
  // The owner word and the string's bytes of the block that takeFirstFit
  // just handed out, whose place its check proved.
  void setTakenOwner(std::uint32_t offset, std::uint16_t handle) {
    region_.setProvenWord(offset + storeFormat::blockOwner, handle);
  }
  std::uint8_t* takenBytes(std::uint32_t offset) const {
    return region_.provenBytes(offset + storeFormat::blockStringStart);
  }
  // The `length` bytes at `offset`, all inside the arena.
  std::uint8_t* stringBytes(std::uint16_t offset, std::uint16_t length) const {
    return region_.bytes(offset, length);
  }
  bool isWhollyFree() const;

 private:
  std::uint16_t word(std::uint32_t offset) const { return region_.word(offset); }
  void setWord(std::uint32_t offset, std::uint16_t value) { region_.setWord(offset, value); }
  void setTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse);
  // The same for a block whose place a check of its tags has proven.
  void setProvenTags(std::uint16_t offset, std::uint16_t size, std::uint16_t inUse);
  // The head tag of the block at `offset`, its place checked.
  std::uint16_t blockTag(std::uint32_t offset) const;
  // The size of the free block at `offset` after checking both of its tags;
  // the block then lies whole inside the region.
  std::uint16_t freeSize(std::uint32_t offset) const;
  // The same for an in-use block (tags without bit 15).
  std::uint32_t usedSize(std::uint32_t offset) const;
  // Its two parts: the head tag, its place and value checked; then the
  // block's end inside the region and its trailer the same tag.
  std::uint16_t usedTag(std::uint32_t offset) const;
  void checkUsedTrailer(std::uint32_t offset, std::uint16_t tag) const;
  // Takes `blockSize` bytes from the free block at `at`, `size` bytes long
  // as freeSize found it and large enough: the block whole or its upper part.
  std::uint32_t takeFrom(std::uint32_t at, std::uint32_t size, std::uint32_t blockSize);
  // Takes the free block at `offset`, its tags checked, out of the list.
  void unlink(std::uint32_t offset);
  // `replacement` takes the list place of the free block at `offset`.
  void replaceInList(std::uint16_t offset, std::uint16_t replacement);
  // The block at `at` (at `offset`) to the front of the free list.
  void pushFront(std::uint8_t* at, std::uint16_t offset);
  // The bytes of the block at `offset`, a place a check has proven.
  std::uint8_t* blockBytes(std::uint32_t offset) const { return region_.provenBytes(offset); }
  // Both tags of a free block of `size` bytes at `at`, its place proven.
  static void setFreeTags(std::uint8_t* at, std::uint16_t size) {
    storeWord(at, size);
    storeWord(at + size - 2, size);
  }
  // Whether a free block follows the block at `offset` (its tag read with a
  // check), and the free for either answer.
  bool followedByFree(std::uint32_t offset, std::uint32_t size) const;
  void freeFollowedByUsed(std::uint32_t offset, std::uint32_t size);
  void freeFollowedByFree(std::uint32_t offset, std::uint32_t size);
  // The free block that ends just before the block at `at` (at `offset`),
  // whose trailer `before` is, checked.
  std::uint8_t* freeBlockBefore(std::uint8_t* at, std::uint32_t offset, std::uint16_t before) const;

  StoreRegion region_;
  const StoreSizes* sizes_;  // a pointer, so that a view can be assigned
};

static_assert(StoreSizes::fromArena(smallestArenaBytes).greatestFreeBlocks >
                  StringArena::nearFreeBlocks,
              "a first fit stopped after the first free blocks has found no cycle");

// A field's place is summed in 32 bits unsigned, the accessors' own type.
inline void StringArena::setProvenTags(std::uint16_t offset, std::uint16_t size,
                                       std::uint16_t inUse) {
  const auto tag = static_cast<std::uint16_t>(size | inUse);
  std::uint8_t* const block = region_.provenBytes(offset);
  storeWord(block, tag);
  storeWord(block + size - 2, tag);
}

// The block must lie inside the arena and inside the memory block. The
// region's bound is the smaller of the two, so one comparison with it is both
// checks, and it proves the trailer's place too.
inline std::uint16_t StringArena::blockTag(std::uint32_t offset) const {
  if (offset < storeFormat::arenaHeaderBytes || offset + 2u > region_.usable()) region_.damaged();
  return region_.provenWord(offset);
}

inline std::uint16_t StringArena::freeSize(std::uint32_t offset) const {
  const std::uint32_t tag = blockTag(offset);
  if ((tag & storeFormat::inUseBit) != 0 || tag < storeFormat::smallestBlock ||
      offset + tag > region_.usable() || loadWord(region_.provenBytes(offset) + tag - 2) != tag) {
    region_.damaged();
  }
  return static_cast<std::uint16_t>(tag);
}

// With the header as node 0 the list has no ends to treat apart: a link of 0
// reads and writes the header's first-free and last-free words. The block's
// own links lie inside it (its tags were checked); its neighbours' are links
// read from memory and checked.
inline void StringArena::unlink(std::uint32_t offset) {
  const std::uint8_t* const block = region_.provenBytes(offset);
  const std::uint16_t next = loadWord(block + storeFormat::blockNextFree);
  const std::uint16_t previous = loadWord(block + storeFormat::blockPrevFree);
  region_.setField(previous, storeFormat::blockNextFree, next);
  region_.setField(next, storeFormat::blockPrevFree, previous);
}

inline std::uint32_t StringArena::takeFrom(std::uint32_t at, std::uint32_t size,
                                           std::uint32_t blockSize) {
  if (size - blockSize < storeFormat::wholeBlockSpare) {
    unlink(at);
    setProvenTags(at, size, storeFormat::inUseBit);
    return at;
  }
  // The lower part stays free where it is; the string takes the upper part.
  const std::uint32_t lower = size - blockSize;
  setProvenTags(at, lower, 0);
  setProvenTags(at + lower, blockSize, storeFormat::inUseBit);
  return at + lower;
}

// freeSize proves each block's place, so its links and tags need no check.
// The header's first-free word lies before its next word, which every arena
// searched here has had read (a walk reads it first) or lies whole.
inline std::uint32_t StringArena::takeFirstFit(std::uint32_t blockSize, std::uint32_t mostBlocks) {
  std::uint32_t at = region_.provenWord(storeFormat::arenaFirstFree);
  for (std::uint32_t looked = 0; at != 0 && looked < mostBlocks; ++looked) {
    const std::uint32_t size = freeSize(at);
    if (size >= blockSize) return takeFrom(at, size, blockSize);
    at = loadWord(blockBytes(at) + storeFormat::blockNextFree);
  }
  if (at != 0 && mostBlocks >= sizes_->greatestFreeBlocks) region_.damaged();
  return 0;
}

// An in-use tag lies from 8000h + smallestBlock up: one comparison, the tag
// taken as unsigned from that start, tells both that bit 15 is set and that
// the size is large enough.
//
// Release works from the block's own bytes: every field it touches lies at a
// fixed distance from them (or from its end).
inline std::uint16_t StringArena::usedTag(std::uint32_t offset) const {
  constexpr std::uint16_t smallestInUse = storeFormat::inUseBit | storeFormat::smallestBlock;
  if (offset < storeFormat::arenaHeaderBytes || std::uint64_t{offset} + 2 > region_.usable()) {
    region_.damaged();
  }
  const std::uint16_t tag = loadWord(blockBytes(offset));
  if (static_cast<std::uint16_t>(tag - smallestInUse) > 0xFFFF - smallestInUse) region_.damaged();
  return tag;
}

inline void StringArena::checkUsedTrailer(std::uint32_t offset, std::uint16_t tag) const {
  const std::uint32_t size = tag & ~std::uint32_t{storeFormat::inUseBit};
  if (std::uint64_t{offset} + size > region_.usable() ||
      loadWord(blockBytes(offset) + size - 2) != tag) {
    region_.damaged();
  }
}

inline std::uint32_t StringArena::usedSize(std::uint32_t offset) const {
  const std::uint16_t tag = usedTag(offset);
  checkUsedTrailer(offset, tag);
  return tag & ~std::uint32_t{storeFormat::inUseBit};
}

inline void StringArena::replaceInList(std::uint16_t offset, std::uint16_t replacement) {
  const std::uint16_t next = region_.provenWord(std::uint32_t{offset} + storeFormat::blockNextFree);
  const std::uint16_t previous =
      region_.provenWord(std::uint32_t{offset} + storeFormat::blockPrevFree);
  region_.setProvenWord(std::uint32_t{replacement} + storeFormat::blockNextFree, next);
  region_.setProvenWord(std::uint32_t{replacement} + storeFormat::blockPrevFree, previous);
  setWord(std::uint32_t{previous} + storeFormat::blockNextFree, replacement);
  setWord(std::uint32_t{next} + storeFormat::blockPrevFree, replacement);
}

// The block's tags were checked, and it lies after the header, so the
// header's first-free word is proven too.
inline void StringArena::pushFront(std::uint8_t* at, std::uint16_t offset) {
  std::uint8_t* const header = blockBytes(0);
  const std::uint16_t first = loadWord(header + storeFormat::arenaFirstFree);
  storeWord(at + storeFormat::blockNextFree, first);
  storeWord(at + storeFormat::blockPrevFree, 0);
  setWord(std::uint32_t{first} + storeFormat::blockPrevFree, offset);
  storeWord(header + storeFormat::arenaFirstFree, offset);
}

inline void StringArena::freeCheckedBlock(std::uint32_t offset, std::uint32_t size) {
  if (followedByFree(offset, size)) {
    freeFollowedByFree(offset, size);
  } else {
    freeFollowedByUsed(offset, size);
  }
}

inline bool StringArena::followedByFree(std::uint32_t offset, std::uint32_t size) const {
  const std::uint64_t end = std::uint64_t{offset} + size;
  return end < sizes_->arenaBytes &&
         (word(static_cast<std::uint32_t>(end)) & storeFormat::inUseBit) == 0;
}

// The block before is free when its head tag says the same size as the
// trailer just read: that trailer is then its own, at its end, so freeSize's
// other checks hold by themselves.
inline std::uint8_t* StringArena::freeBlockBefore(std::uint8_t* at, std::uint32_t offset,
                                                  std::uint16_t before) const {
  if (std::uint64_t{before} + storeFormat::arenaHeaderBytes > offset) region_.damaged();
  std::uint8_t* const previous = at - before;
  if (before < storeFormat::smallestBlock || loadWord(previous) != before) region_.damaged();
  return previous;
}

// The block's tags were checked, so its place and the word before it (the
// sentinel trailer for the first block) are proven; so is each neighbour's
// after its check, and every merged block lies between them.
inline void StringArena::freeFollowedByUsed(std::uint32_t offset, std::uint32_t size) {
  std::uint8_t* const at = blockBytes(offset);
  const std::uint16_t before = loadWord(at - 2);
  if ((before & storeFormat::inUseBit) == 0) {
    setFreeTags(freeBlockBefore(at, offset, before), static_cast<std::uint16_t>(before + size));
  } else {
    setFreeTags(at, static_cast<std::uint16_t>(size));
    pushFront(at, static_cast<std::uint16_t>(offset));
  }
}

inline void StringArena::freeFollowedByFree(std::uint32_t offset, std::uint32_t size) {
  std::uint8_t* const at = blockBytes(offset);
  const std::uint16_t before = loadWord(at - 2);
  const std::uint32_t end = offset + size;
  if ((before & storeFormat::inUseBit) == 0) {
    std::uint8_t* const previous = freeBlockBefore(at, offset, before);
    const auto merged = static_cast<std::uint16_t>(before + size + freeSize(end));
    unlink(static_cast<std::uint16_t>(end));
    setFreeTags(previous, merged);
  } else {
    const std::uint16_t after = freeSize(end);
    replaceInList(static_cast<std::uint16_t>(end), static_cast<std::uint16_t>(offset));
    setFreeTags(at, static_cast<std::uint16_t>(size + after));
  }
}

// The length is tested against the size as soon as the head tag gives it,
// before the trailer and the owner are read.
inline std::uint32_t StringArena::checkOwnedBlock(std::uint32_t offset, std::uint16_t handle,
                                                  std::uint16_t length) const {
  const std::uint16_t tag = usedTag(offset);
  const std::uint32_t size = tag & ~std::uint32_t{storeFormat::inUseBit};
  if (std::uint32_t{length} + storeFormat::blockOverhead > size) region_.damaged();
  checkUsedTrailer(offset, tag);
  if (loadWord(blockBytes(offset) + storeFormat::blockOwner) != handle) region_.damaged();
  return size;
}

}  // namespace daycount
