// A StringArena: arenaBytes of one pool block holding strings in tagged
// blocks, with a doubly linked free list whose sentinel is the arena's own
// 12-byte header (pictured in stringStore.h).
//
// A view over the memory block: an arena is named by its data paragraph and
// keeps all of its state in its own bytes. Every access stays inside the
// arena; a tag or link that would lead outside raises 242.
#pragma once

#include <cstdint>

#include "strings/stringStore.h"

namespace daycount {

class StringArena {
 public:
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
  std::uint16_t takeFirstFit(std::uint16_t blockSize);
  // Frees the in-use block at `offset`, merging it with free neighbours.
  void freeBlock(std::uint16_t offset) { freeCheckedBlock(offset, usedSize(offset)); }
  // The same for a block whose tags were just checked (checkOwnedBlock gave
  // its size): a release reads them once, not twice.
  void freeCheckedBlock(std::uint16_t offset, std::uint16_t size);
  // Checks that `offset` is an in-use block owned by `handle` that can hold
  // `length` bytes and returns its size; raises 242 otherwise.
  std::uint16_t checkOwnedBlock(std::uint16_t offset, std::uint16_t handle,
                                std::uint16_t length) const;
  // The owner word and the string's bytes of the block that takeFirstFit
  // just handed out, whose place its check proved.
  void setTakenOwner(std::uint16_t offset, std::uint16_t handle) {
    region_.setProvenWord(offset + storeFormat::blockOwner, handle);
  }
  std::uint8_t* takenBytes(std::uint16_t offset) const {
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
  std::uint16_t usedSize(std::uint32_t offset) const;
  // Takes the free block at `offset`, its tags checked, out of the list.
  void unlink(std::uint16_t offset);
  // `replacement` takes the list place of the free block at `offset`.
  void replaceInList(std::uint16_t offset, std::uint16_t replacement);
  void pushFront(std::uint16_t offset);

  StoreRegion region_;
  const StoreSizes* sizes_;  // a pointer, so that a view can be assigned
};

}  // namespace daycount
