// The MemoryPool: the memory between the program's fixed areas and the top of
// memory, in 16-byte units, handed out as blocks with a header and a trailer
// unit (pictured in storeFormat.h). Blocks tile the pool from its start up to
// its current top; above the top lies unused memory up to the limit. The pool
// holds only arenas and the handle tables after the first.
//
// A view over the memory block and the store's cells: it owns no state of its
// own, so the store makes one wherever it needs the pool.
#pragma once

#include <cstdint>

#include "strings/storeFormat.h"

namespace daycount {

class MemoryPool {
 public:
  MemoryPool(StoreMemory& memory, const StoreLayout& layout, StoreCells& cells)
      : memory_(memory), layout_(layout), cells_(cells) {}

  // The top back at the pool's start, the free list empty.
  void reset();
  // First fit along the free list, else a new block at the top. Returns the
  // block's first data paragraph, or 0 when nothing fits below the limit.
  std::uint16_t poolAllocate(std::uint16_t units);
  // Gives back the block whose first data paragraph is given, merged with
  // its free neighbours; raises 242 when its tags or theirs disagree.
  void poolRelease(std::uint16_t dataParagraph);

 private:
  // The address of a field of the pool unit at `paragraph`, which must lie
  // below the top: 242 otherwise.
  std::uint32_t fieldAddress(std::uint32_t paragraph, std::uint16_t offset) const;
  std::uint16_t field(std::uint32_t paragraph, std::uint16_t offset) const;
  void setField(std::uint32_t paragraph, std::uint16_t offset, std::uint16_t value);
  // Header and trailer of the block at `header`, `units` data units long.
  void mark(std::uint32_t header, std::uint32_t units, std::uint16_t state);
  // The links of the free block at `header` (0: the list's head cell for
  // setNextOf, nothing for setPreviousOf).
  void setNextOf(std::uint16_t header, std::uint16_t next);
  void setPreviousOf(std::uint16_t header, std::uint16_t previous);
  void unlink(std::uint32_t header);
  void pushFront(std::uint32_t header);

  StoreMemory& memory_;
  const StoreLayout& layout_;
  StoreCells& cells_;
};

}  // namespace daycount
