// The string store: numbered handles in a chain of HandleTables, each string's
// bytes in a tagged block of a 32 KB StringArena, arenas and further tables
// taken from the MemoryPool in the program's memory block.
//
// Everything lives in the memory block as real bytes, 16-bit fields low byte
// first; every location the records hold (a table, an arena, a pool block) is
// a paragraph number (16 bytes each) counted from the block's start. Values
// never move once stored, so a resolved location stays valid across any later
// allocation. Failures end the program through raiseError: 15 a string too
// long, 14 no handle left, 7 the pool exhausted even after reclaiming, 242 the
// store found damaged.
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
#include <span>

#include "runtime/buildSettings.h"
#include "strings/storeMemory.h"

namespace daycount {

class HandleTable;
class StringArena;

struct TakenEntry {
  std::uint16_t handle;
  std::uint16_t place;  // of its entry in the table
};

using StringHandle = std::uint16_t;  // 15 bits; 0 is the empty string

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

// A table's entries, for its view and for the resolve made inline at the
// callers. Both need the table's header to lie whole in `table`.
//
// The place of a handle's entry, unchecked.
inline std::uint64_t uncheckedEntryPlace(const StoreRegion& table, StringHandle handle) {
  const std::uint32_t index =
      static_cast<std::uint32_t>(handle) - table.provenWord(storeFormat::tableFirstHandle);
  return storeFormat::tableHeaderBytes + std::uint64_t{index} * storeFormat::entryBytes;
}
// The place of a handle's entry, with its three words inside the table. A
// table's bound is never past its last entry, so the one comparison also
// refuses a handle the table does not cover (one below its first handle
// wraps to a place far past any bound).
inline std::uint16_t entryPlace(const StoreRegion& table, StringHandle handle) {
  const std::uint64_t at = uncheckedEntryPlace(table, handle);
  if (at + storeFormat::entryBytes > table.usable()) table.damaged();
  return static_cast<std::uint16_t>(at);
}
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

struct StringBytes {
  std::uint8_t* bytes = nullptr;  // valid while the value is stored
  std::uint16_t length = 0;
};

class StringStore {
 public:
  // The layout must fit the memory block (first table below the pool, the
  // limit within the block); the arena size a multiple of 16 between 256 and
  // 32768. Throws std::invalid_argument otherwise: a fault of start-up, not of
  // the running program.
  StringStore(std::span<std::uint8_t> memory, const StoreLayout& layout, RuntimeErrors& errors);

  void setUpStringStore();
  StringHandle allocateString(std::uint16_t length);
  // allocateString, the `length` bytes at `bytes` copied in; they must not
  // lie in the block it takes (stored values never move, so a stored string
  // may be copied).
  StringHandle allocateCopy(const std::uint8_t* bytes, std::uint16_t length);
  void releaseString(StringHandle handle);
  // Inline, for a string in the first table and the first arena (nearly
  // all); the rest goes out of line.
  StringBytes resolveString(StringHandle handle);
  // The inline part alone: false, `found` untouched, where resolveString
  // would go out of line. Only reads and checks come before that answer, so
  // a resolveString of the same handle after it reads and checks the same
  // again and ends as it would have.
  bool resolveInFirst(StringHandle handle, StringBytes& found);

  // For the consistency walker.
  const MemoryView& memory() const { return memory_.view(); }
  const StoreLayout& layout() const { return layout_; }
  const StoreSizes& sizes() const { return sizes_; }
  const StoreCells& cells() const { return cells_; }

 private:
  struct PlacedBlock {
    std::uint16_t arena;
    std::uint32_t offset;  // held as worked out, in 32 bits
  };
  struct PlacedHandle {
    TakenEntry taken;
    std::uint16_t table;
    RuntimeErrorCode refusal;  // noHandleLeftError or poolExhaustedError when none could be had
  };
  // Where a walk along the chain of tables or of arenas ended: the record
  // `visit` stopped at, else the last one; and the one before it (0 for the
  // first).
  struct ChainStop {
    std::uint16_t at;
    std::uint16_t before;
    bool stopped;
  };
  // Each table (arena) of the chain from the first, until visit(record,
  // paragraph) returns true. The link to the next is read before the visit,
  // which may give the record back to the pool. A walk longer than the chain
  // can be is a cycle in a damaged store: 242.
  template <typename Visit>
  ChainStop walkTables(Visit visit);
  template <typename Visit>
  ChainStop walkArenas(Visit visit);
  template <typename Record, typename Visit>
  ChainStop walkChain(std::uint16_t first, std::uint32_t greatestChain, Visit visit);
  // Nearly every string lives in the first arena and has a handle of the
  // first table, so allocate, release and resolve look there directly before
  // any walk: the same reads and checks as the walk's first step, without its
  // step count and the link it reads ahead. The first table lies whole among
  // the fixed areas (the layout is checked so), the first arena whole in the
  // pool (set up from its top), so their views are made once.
  HandleTable firstTable();
  StringArena firstArena();
  // Their regions, made over the store's own memory_ rather than copied whole
  // from the ones placed once: a fault raised through them then goes through
  // the store itself, which the operation holds anyway, and the region's
  // memory pointer need not be kept aside (on the stack) for it.
  StoreRegion firstTableRegion() {
    return StoreRegion(memory_, firstTable_.provenBytes(0), firstTable_.usable());
  }
  StoreRegion firstArenaRegion() {
    return StoreRegion(memory_, firstArena_.provenBytes(0), firstArena_.usable());
  }
  // `length` is held in 32 bits, as the block's size is worked out, so
  // that it takes one register, not a 16-bit and a widened copy.
  StringHandle allocate(std::uint32_t length, const std::uint8_t* copy);
  // An allocation whose block the first arena's first free blocks do not
  // hold, done from the start: the first arena's whole free list, then the
  // chain. The near fit before it only read and checked.
  [[gnu::noinline]] StringHandle allocateFromStart(std::uint32_t blockSize, std::uint32_t length,
                                                   const std::uint8_t* copy);
  // The rest of an allocation once `block` is taken: a handle of the first
  // table, else of the chain, filled in; when none can be had, the block
  // goes back and the refusal is raised.
  [[gnu::noinline]] StringHandle handOutBlock(PlacedBlock block, std::uint32_t length,
                                              const std::uint8_t* copy);
  // The taken entry and block filled in: the entry names the block, the
  // block its owner, and `copy` (if any) goes into it.
  StringHandle fillTaken(HandleTable& table, const TakenEntry& taken, StringArena& arena,
                         const PlacedBlock& block, std::uint32_t length, const std::uint8_t* copy);
  // When the first arena (table) has no room: the walk of the whole chain,
  // then a fresh arena (table) from the pool.
  void takeBlockFromChain(std::uint32_t blockSize, PlacedBlock& placed);
  void takeHandleFromChain(PlacedHandle& placed);
  // The pool's first fit, and once more after reclaimStringStore; 0 when
  // even that fails.
  std::uint16_t takeFromPool(std::uint16_t units);
  void reclaimStringStore();
  // `table`, the first table's view, becomes the view of the table whose
  // handles reach `handle`, its header proven: the first table, else the one
  // the walk finds; false when the chain ends below it.
  bool coveringTable(StringHandle handle, HandleTable& table);
  // A release whose handle lies beyond the first table or whose string lies
  // beyond the first arena.
  [[gnu::noinline]] void releaseBeyondFirst(StringHandle handle);
  // The entry of `handle`, which is no greater than the first table's last
  // handle, in the first table, `table`: its place checked on its index.
  std::uint8_t* firstTableEntry(const StoreRegion& table, StringHandle handle) const;
  // The rare free in the first arena that merges with the block after it,
  // out of line so that the common release holds fewer values.
  [[gnu::noinline]] void freeFollowedByFreeInFirst(std::uint32_t block, std::uint32_t size);
  // A resolve whose handle lies beyond the first table or whose string lies
  // beyond the first arena.
  [[gnu::noinline]] StringBytes resolveBeyondFirst(StringHandle handle);
  // The bytes of `handle`'s string, `table` being the one that covers it.
  StringBytes resolveIn(const HandleTable& table, StringHandle handle);
  bool isFirstArena(std::uint16_t paragraph) const { return paragraph == firstArenaKey_; }
  // The view of the arena at `paragraph`: the one made once for the first.
  StringArena arenaAt(std::uint16_t paragraph);

  StoreMemory memory_;
  StoreLayout layout_;
  StoreSizes sizes_;
  StoreCells cells_;
  RuntimeErrors& errors_;
  // The first table and the first arena, placed once: both lie whole inside
  // the memory block, and neither ever moves.
  StoreRegion firstTable_;
  StoreRegion firstArena_;
  // The entries that lie whole inside the first table's bound: an index
  // below it is entryPlace's bound test, made on the index itself.
  std::uint32_t firstTableEntries_;
  // The first arena's paragraph once there is one, else a value no paragraph
  // has: telling the first arena is then one comparison.
  static constexpr std::uint32_t noFirstArena = 0x10000;
  std::uint32_t firstArenaKey_ = noFirstArena;
  // The most tables and arenas a chain can hold.
  std::uint32_t greatestTableChain_;
  std::uint32_t greatestArenaChain_;
};

// An index below firstTableEntries_ is entryPlace's bound test, made on the
// index itself.
inline std::uint8_t* StringStore::firstTableEntry(const StoreRegion& table,
                                                  StringHandle handle) const {
  const std::uint32_t index =
      static_cast<std::uint32_t>(handle) - table.provenWord(storeFormat::tableFirstHandle);
  if (index >= firstTableEntries_) table.damaged();
  // Indexed in full width, so that the index goes into the address itself.
  return table.provenBytes(storeFormat::tableHeaderBytes) +
         std::size_t{index} * storeFormat::entryBytes;
}

inline bool StringStore::resolveInFirst(StringHandle handle, StringBytes& found) {
  handle &= static_cast<StringHandle>(~storeFormat::inUseBit);
  if (handle == 0) {
    found = {};
    return true;
  }
  const StoreRegion table = firstTableRegion();
  if (table.provenWord(storeFormat::tableLastHandle) < handle) return false;
  const HandleEntry held = loadEntry(firstTableEntry(table, handle));
  if (held.length == 0) {
    found = {};
    return true;
  }
  if (!isFirstArena(held.arena)) return false;
  found = {firstArenaRegion().bytes(held.offset, held.length), held.length};
  return true;
}

inline StringBytes StringStore::resolveString(StringHandle handle) {
  handle &= static_cast<StringHandle>(~storeFormat::inUseBit);
  StringBytes found;
  if (resolveInFirst(handle, found)) return found;
  return resolveBeyondFirst(handle);
}

}  // namespace daycount
