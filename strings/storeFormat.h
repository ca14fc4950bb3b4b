// The string store's memory format: the records it keeps in the program's
// memory block, their fields and tags, and the sizes that follow from the
// arena size. The store itself is in stringStore.h; the arena, handle table
// and pool views need only this.
//
// Everything lives in the memory block as real bytes, 16-bit fields low byte
// first; every location the records hold (a table, an arena, a pool block) is
// a paragraph number (16 bytes each) counted from the block's start.
//
// ---- StringArena: arenaBytes, the data of one pool block -------------------
//
//   offset 0       2       4       6       8       10      12             arenaBytes
//         +-------+-------+-------+-------+-------+-------+----- ... -----+
//         | 800Ch | first | last  | owner | next  | 800Ch | blocks,       |
//         |  tag  | free  | free  |       | arena | trail | no gaps       |
//         +-------+-------+-------+-------+-------+-------+----- ... -----+
//         |  tag  | next  | prev  |  <- the header read as a free-list node
//
// An in-use block at offset b, s bytes long (s >= n + 6 and s >= 8):
//
//         b       b+2     b+4                        b+s-2   b+s
//         +-------+-------+-------------+- - - - - -+-------+
//         |8000h+s| owner | the n bytes | spare     |8000h+s|
//         +-------+-------+-------------+- - - - - -+-------+
//                         ^ the entry's offset word names b+4, not b
//
// A free block at offset b, s bytes long (links are offsets in the arena):
//
//         b       b+2     b+4     b+6                b+s-2   b+s
//         +-------+-------+-------+- - - - - - - - -+-------+
//         |   s   | next  | prev  | unused          |   s   |
//         +-------+-------+-------+- - - - - - - - -+-------+
//
// ---- HandleTable: a 16-byte header, then the entries ------------------------
//
//   header: owner | next table | 0 | 0 | 0 | first handle | last handle | free head
//
//   the entry of handle h, at 16 + 6 x (h - first handle):
//                word 1               word 2               word 3
//         +--------------------+--------------------+--------------------+
//  in use | length 1..greatest | offset of the bytes| arena paragraph    |
//         +--------------------+--------------------+--------------------+
//  free   | 0                  | its own handle     | next free entry    |
//         +--------------------+--------------------+--------------------+
//
// ---- MemoryPool: units of 16 bytes (paragraphs) -----------------------------
//
//   a block at paragraph P:  P header | P+1 .. P+size the data | P+size+1 trailer
//
//          0       2       4       6       8                              16
//          +-------+-------+-------+-------+------------------------------+
//  header  | size  | state | next  | prev  | unused                       |
//          +-------+-------+-------+-------+------------------------------+
//  trailer | size  | state | unused                                       |
//          +-------+-------+----------------------------------------------+
//   size counts data units only; state is FFFFh in use, 0 free; next and
//   prev are kept by free blocks only.
//
// Easy to get wrong here:
//  - The arena header is the sentinel of its free list: its first-free and
//    last-free words sit where a free block keeps next and prev, so a link of
//    0 names the header and unlinking needs no special ends. Its tags carry
//    bit 15, so it is never merged; the trailer at 10 is what the first block
//    sees as the tag "before" itself.
//  - The block that ends at arenaBytes has no following tag to read.
//  - A split leaves the free block in its list place with its lower part and
//    gives the string the upper part, so no link changes.
//  - With fewer than 10 spare bytes the whole block is taken: the block is
//    then larger than n + 6 and only the entry knows the string's length.
//  - Block sizes may be odd (3 bytes take a 9-byte block): no alignment.
//  - Free head and "next free entry" are byte offsets of entries in their
//    table (0: none), not handles; word 2 says which handle an entry is. In
//    the first table entry 0 is all zero and never free: handle 0 is empty.
//  - The pool's free list holds header paragraphs and ends in 0 (it has no
//    sentinel), but an arena or a table is named by its first data paragraph,
//    P + 1. The top may be 65536, more than 16 bits hold, so it is a 32-bit
//    cell of the store.
#pragma once

#include <cstdint>

#include "runtime/buildSettings.h"
#include "strings/storeMemory.h"

namespace daycount {

using StringHandle = std::uint16_t;  // 15 bits; 0 is the empty string

struct TakenEntry {
  std::uint16_t handle;
  std::uint16_t place;  // of its entry in the table
};

// Byte offsets and tag values of the pictures above.
namespace storeFormat {
inline constexpr std::uint16_t tableOwner = 0;
inline constexpr std::uint16_t tableNext = 2;
inline constexpr std::uint16_t tableReserved = 4;  // three words
inline constexpr std::uint16_t tableFirstHandle = 10;
inline constexpr std::uint16_t tableLastHandle = 12;
inline constexpr std::uint16_t tableFreeHead = 14;
inline constexpr std::uint16_t tableHeaderBytes = 16;
inline constexpr std::uint16_t entryBytes = 6;
inline constexpr std::uint16_t entryLength = 0;  // free: 0
inline constexpr std::uint16_t entryOffset = 2;  // free: its own handle
inline constexpr std::uint16_t entryArena = 4;   // free: the next free entry
static_assert(tableFreeHead + 2 == tableHeaderBytes, "the table header is one paragraph");

inline constexpr std::uint16_t arenaFirstFree = 2;
inline constexpr std::uint16_t arenaLastFree = 4;
inline constexpr std::uint16_t arenaOwner = 6;
inline constexpr std::uint16_t arenaNext = 8;
inline constexpr std::uint16_t arenaSentinelTrailer = 10;
inline constexpr std::uint16_t arenaHeaderBytes = 12;
inline constexpr std::uint16_t inUseBit = 0x8000;
inline constexpr std::uint16_t sentinelTag = inUseBit | arenaHeaderBytes;
inline constexpr std::uint16_t blockOwner = 2;
inline constexpr std::uint16_t blockStringStart = 4;
inline constexpr std::uint16_t blockNextFree = 2;
inline constexpr std::uint16_t blockPrevFree = 4;
inline constexpr std::uint16_t blockOverhead = 6;     // head tag, owner, trail tag
inline constexpr std::uint16_t smallestBlock = 8;     // room for a free block's links
inline constexpr std::uint16_t wholeBlockSpare = 10;  // less spare: the block is taken whole
static_assert(arenaFirstFree == blockNextFree && arenaLastFree == blockPrevFree,
              "the arena header is the free list's sentinel node");
static_assert(sentinelTag == 0x800C, "the sentinel is a 12-byte block in use");
static_assert(smallestBlock >= blockPrevFree + 2 + 2,
              "a free block holds both links and a trailer");

inline constexpr std::uint16_t poolSize = 0;
inline constexpr std::uint16_t poolState = 2;
inline constexpr std::uint16_t poolNextFree = 4;
inline constexpr std::uint16_t poolPrevFree = 6;
inline constexpr std::uint16_t poolInUse = 0xFFFF;
inline constexpr std::uint16_t poolFree = 0;
inline constexpr std::uint32_t poolOverheadUnits = 2;    // header and trailer
inline constexpr std::uint32_t poolWholeSpareUnits = 5;  // less spare: the block is taken whole
static_assert(poolPrevFree + 2 <= paragraphBytes, "a pool header fits in one unit");
}  // namespace storeFormat

struct HandleEntry {
  std::uint16_t length = 0;  // 0: free
  std::uint16_t offset = 0;  // of the string's bytes in its arena
  std::uint16_t arena = 0;   // data paragraph
};

inline HandleEntry loadEntry(const std::uint8_t* bytes) {
  return {loadWord(bytes + storeFormat::entryLength), loadWord(bytes + storeFormat::entryOffset),
          loadWord(bytes + storeFormat::entryArena)};
}

// Handles are 15 bits, so the chain of tables ends before 32,768.
inline constexpr std::uint32_t handleLimit = 0x8000;

// The sizes that follow from the arena size setting.
struct StoreSizes {
  std::uint16_t arenaBytes;
  std::uint16_t arenaUnits;
  std::uint16_t entriesPerTable;
  std::uint16_t greatestLength;
  std::uint16_t firstFreeBlockBytes;
  std::uint16_t tableBytes;
  std::uint16_t tableUnits;
  std::uint16_t greatestFreeBlocks;  // a free list longer than this is a cycle

  static constexpr StoreSizes fromArena(std::uint16_t arenaBytes) {
    const auto entries = static_cast<std::uint16_t>(arenaBytes / 16);  // one per 16 arena bytes
    const auto table = static_cast<std::uint16_t>(storeFormat::tableHeaderBytes +
                                                  entries * storeFormat::entryBytes);
    return {arenaBytes,
            static_cast<std::uint16_t>(arenaBytes / paragraphBytes),
            entries,
            static_cast<std::uint16_t>(arenaBytes - storeFormat::arenaHeaderBytes -
                                       storeFormat::blockOverhead),
            static_cast<std::uint16_t>(arenaBytes - storeFormat::arenaHeaderBytes),
            table,
            static_cast<std::uint16_t>(paragraphsFor(table)),
            static_cast<std::uint16_t>(arenaBytes / storeFormat::smallestBlock)};
  }
};
inline constexpr std::uint16_t smallestArenaBytes = 256;
inline constexpr std::uint16_t greatestArenaBytes = 32768;  // tags keep bit 15 for "in use"
static_assert(StoreSizes::fromArena(32768).entriesPerTable == 2048);
static_assert(StoreSizes::fromArena(32768).greatestLength == 32750);
static_assert(StoreSizes::fromArena(32768).firstFreeBlockBytes == 32756);
static_assert(StoreSizes::fromArena(32768).tableUnits == 769 &&
                  StoreSizes::fromArena(32768).tableBytes == 12304,
              "a table after the first is 769 pool units");
static_assert(StoreSizes::fromArena(32768).greatestLength + storeFormat::blockOverhead ==
                  StoreSizes::fromArena(32768).firstFreeBlockBytes,
              "the longest string fills a new arena exactly");

// Where the store lives in the program's memory block, in paragraphs (16
// bytes) from the block's start: the first HandleTable among the fixed areas,
// and the pool from its start up to the top of memory.
struct StoreLayout {
  std::uint16_t firstTableParagraph = 0;
  std::uint16_t poolStartParagraph = 0;
  std::uint32_t poolLimitParagraph = 0;  // the top of memory; may be 65536
  std::uint16_t arenaBytes = 32768;
  std::uint16_t dataAreaParagraph = 0;  // written as every arena's and table's owner
};

// The store's own cells, outside the memory block.
struct StoreCells {
  std::uint32_t poolTopParagraph = 0;  // blocks lie below it; may be 65536
  std::uint16_t poolFreeHead = 0;      // header paragraph of the first free block, 0: none
  std::uint16_t firstArena = 0;        // data paragraph of the first arena
};

}  // namespace daycount
