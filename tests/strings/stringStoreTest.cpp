#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

#include "strings/stringStore.h"
#include "strings/stringStoreCheck.h"
#include "tests/strings/storeFixture.h"

namespace daycount {
namespace {

using fixtures::StoreFixture;
using fixtures::StoreOptions;
using FreeList = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

constexpr std::uint16_t arenaEnd = 32768;
constexpr std::uint16_t newArenaFreeBytes = 32756;

// A layout that does not fit the memory block is refused when the store is
// made, before any record could be read or written out of place.
TEST(StringStore, LayoutMustFitTheMemoryBlock) {
  struct Case {
    const char* name;
    StoreLayout layout;
    bool fits;
  };
  const Case cases[] = {
      {"the fixture's layout", {0x100, 0x410, 0x9410, 32768, 0}, true},
      {"1 KB arenas: a table of 25 paragraphs", {0x100, 0x119, 0x9410, 1024, 0}, true},
      {"arena size not in paragraphs", {0x100, 0x410, 0x9410, 1000, 0}, false},
      {"arena too small", {0x100, 0x410, 0x9410, 128, 0}, false},
      {"first table reaches into the pool", {0x100, 0x400, 0x9410, 32768, 0}, false},
      {"pool from paragraph 0", {0, 0, 0x9410, 32768, 0}, false},
      {"limit below the pool's start", {0x100, 0x410, 0x400, 32768, 0}, false},
      {"limit past the memory block", {0x100, 0x410, 0x9411, 32768, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    const auto block = f.memory().first(0x9410 * 16);
    if (c.fits) {
      EXPECT_NO_THROW(StringStore(block, c.layout, f.errors));
    } else {
      EXPECT_THROW(StringStore(block, c.layout, f.errors), std::invalid_argument);
    }
  }
}

TEST(StringStore, LengthLimits) {
  struct Case {
    const char* name;
    std::uint16_t length;
    RuntimeErrorCode error;
  };
  const Case cases[] = {
      {"empty: handle 0, no storage", 0, 0},
      {"greatest length fills a new arena exactly", 32750, 0},
      {"one byte more", 32751, stringTooLongError},
      {"far too long", 0xFFFF, stringTooLongError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    StringHandle handle = 0xFFFF;
    EXPECT_EQ(f.errorOf([&] { handle = f.store.allocateString(c.length); }), c.error);
    EXPECT_EQ(checkStringStore(f.store), "");
    if (c.error != 0) {
      EXPECT_EQ(f.freeList(f.firstArena()), (FreeList{{12, newArenaFreeBytes}}));
    } else if (c.length == 0) {
      EXPECT_EQ(handle, 0);
      EXPECT_EQ(f.store.resolveString(0).length, 0);
    } else {
      EXPECT_EQ(handle, 1);
      EXPECT_EQ(f.store.resolveString(handle).length, c.length);
      EXPECT_EQ(f.blockTag(handle), 0x8000 | newArenaFreeBytes);
      EXPECT_TRUE(f.freeList(f.firstArena()).empty());
    }
  }
}

TEST(StringStore, BlockSizeAndPlaceInAFreshArena) {
  struct Case {
    std::uint16_t length;
    std::uint16_t block;
  };
  const Case cases[] = {{1, 8}, {2, 8}, {3, 9}, {4, 10}, {100, 106}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    StoreFixture f;
    f.store.setUpStringStore();
    const StringHandle handle = f.allocateFilled(c.length, 1);
    EXPECT_EQ(checkStringStore(f.store), "");
    EXPECT_EQ(f.blockTag(handle), 0x8000 | c.block);
    // The string takes the upper end; the free block keeps its place below.
    EXPECT_EQ(f.arenaAndBlock(handle).second, arenaEnd - c.block);
    EXPECT_EQ(f.freeList(f.firstArena()),
              (FreeList{{12, static_cast<std::uint16_t>(newArenaFreeBytes - c.block)}}));
    EXPECT_TRUE(f.holdsPattern(handle, c.length, 1));
  }
}

// A copied string is its source's bytes and no more: the memory block ends up
// as when the same bytes are written into a string allocated empty. The
// lengths are those either side of each size a copy is made in.
TEST(StringStore, CopyWritesExactlyTheStringsBytes) {
  const std::uint16_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40};
  std::uint8_t source[40];
  for (std::uint16_t i = 0; i < 40; ++i) source[i] = StoreFixture::pattern(5, i);
  for (const std::uint16_t length : lengths) {
    SCOPED_TRACE(length);
    StoreFixture copied;
    StoreFixture written;
    for (StoreFixture* f : {&copied, &written}) {
      f->store.setUpStringStore();
      f->allocateFilled(10, 1);
      // What the free block holds past its links, so that a byte written too
      // many shows.
      const auto [at, size] = f->freeList(f->firstArena()).front();
      std::fill(f->memory().begin() + f->arenaAddress(f->firstArena()) + at + 6,
                f->memory().begin() + f->arenaAddress(f->firstArena()) + at + size - 2, 0xAA);
    }
    const StringHandle handle = copied.store.allocateCopy(source, length);
    const StringHandle expected = written.store.allocateString(length);
    std::copy_n(source, length, written.store.resolveString(expected).bytes);
    EXPECT_EQ(handle, expected);
    EXPECT_EQ(checkStringStore(copied.store), "");
    EXPECT_TRUE(copied.holdsPattern(handle, length, 5));
    EXPECT_TRUE(std::equal(copied.memory().begin(), copied.memory().end(), written.memory().begin(),
                           written.memory().end()));
  }
}

// Three holes between strings in use head the free list, smallest first,
// before the rest of the arena: a request takes the first block along the
// list that is large enough, however far along it lies.
TEST(StringStore, FirstFitTakesTheFirstLargeEnoughBlockAlongTheList) {
  struct Case {
    std::uint16_t length;
    std::size_t taken;  // place in the free list of the block it takes
  };
  const Case cases[] = {{9, 0}, {15, 1}, {25, 2}, {35, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    StoreFixture f;
    f.store.setUpStringStore();
    std::vector<StringHandle> holes;
    for (const std::uint16_t length : {30, 20, 10}) {
      f.allocateFilled(10, 1);
      holes.push_back(f.allocateFilled(length, 2));
    }
    f.allocateFilled(10, 1);
    for (const StringHandle hole : holes) f.store.releaseString(hole);
    const FreeList before = f.freeList(f.firstArena());
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[0].second, 16);
    ASSERT_EQ(before[1].second, 26);
    ASSERT_EQ(before[2].second, 36);

    const StringHandle handle = f.allocateFilled(c.length, 3);
    EXPECT_EQ(checkStringStore(f.store), "");
    const auto [at, size] = before[c.taken];
    const std::uint16_t block = c.length + 6;
    const bool whole = size - block < 10;
    EXPECT_EQ(f.arenaAndBlock(handle).second, whole ? at : at + size - block);
    EXPECT_EQ(f.freeList(f.firstArena()).size(), whole ? 3u : 4u);
    EXPECT_TRUE(f.holdsPattern(handle, c.length, 3));
  }
}

// A 36-byte free block between two strings in use, at the head of the list:
// what a request leaves of it depends on the spare bytes.
TEST(StringStore, SpareBytesDecideWholeBlockOrSplit) {
  struct Case {
    const char* name;
    std::uint16_t length;
    std::uint16_t block;        // of the new string
    std::uint16_t blockOffset;  // from the hole's start
    std::uint16_t leftFree;     // of the hole, 0: gone from the list
  };
  const Case cases[] = {
      {"exact fit", 30, 36, 0, 0},
      {"9 spare: taken whole", 21, 36, 0, 0},
      {"10 spare: split, string at the upper end", 20, 26, 10, 10},
      {"28 spare: split", 1, 8, 28, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    const StringHandle above = f.allocateFilled(10, 1);
    const StringHandle hole = f.allocateFilled(30, 2);
    const StringHandle below = f.allocateFilled(10, 3);
    const std::uint16_t holeAt = f.arenaAndBlock(hole).second;
    f.store.releaseString(hole);
    ASSERT_EQ(f.freeList(f.firstArena()).front(),
              (std::pair<std::uint16_t, std::uint16_t>{holeAt, 36}));

    const StringHandle handle = f.allocateFilled(c.length, 4);
    EXPECT_EQ(checkStringStore(f.store), "");
    EXPECT_EQ(handle, hole);  // the entry given back last is the table's free head
    EXPECT_EQ(f.blockTag(handle), 0x8000 | c.block);
    EXPECT_EQ(f.arenaAndBlock(handle).second, holeAt + c.blockOffset);
    const FreeList list = f.freeList(f.firstArena());
    if (c.leftFree == 0) {
      EXPECT_EQ(list.size(), 1u);
    } else {
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list.front(), (std::pair<std::uint16_t, std::uint16_t>{holeAt, c.leftFree}));
    }
    EXPECT_TRUE(f.holdsPattern(above, 10, 1));
    EXPECT_TRUE(f.holdsPattern(below, 10, 3));
    EXPECT_TRUE(f.holdsPattern(handle, c.length, 4));
  }
}

// Six strings from the arena's top down, below them the rest of the first
// free block (named 0 here): releases meet every pair of neighbours.
TEST(StringStore, ReleaseMergesWithFreeNeighbours) {
  struct Case {
    const char* name;
    std::vector<int> releases;                  // string numbers 1 to 6
    std::vector<std::pair<int, int>> freeList;  // (block number, size) in list order
  };
  const std::uint16_t lengths[] = {10, 20, 30, 40, 50, 60};  // blocks of 16, 26, ... 66
  const int rest = newArenaFreeBytes - (16 + 26 + 36 + 46 + 56 + 66);
  const Case cases[] = {
      {"both neighbours in use: to the head of the list", {2}, {{2, 26}, {0, rest}}},
      {"last block of the arena: nothing follows", {1}, {{1, 16}, {0, rest}}},
      {"previous free: it grows in its place", {3, 2}, {{3, 62}, {0, rest}}},
      {"previous and following free: one block", {3, 1, 2}, {{3, 78}, {0, rest}}},
      {"following free: the merged block takes its place",
       {2, 5, 3},
       {{5, 56}, {3, 62}, {0, rest}}},
      {"previous is the arena's first free block", {6}, {{0, rest + 66}}},
      {"the sentinel counts as a block in use", {7}, {{7, rest}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    std::map<int, StringHandle> strings;
    for (int i = 0; i < 6; ++i)
      strings[i + 1] = f.allocateFilled(lengths[i], static_cast<std::uint8_t>(i));
    // String 7 takes the rest whole (4 spare bytes), so block 12 is in use.
    if (std::find(c.releases.begin(), c.releases.end(), 7) != c.releases.end()) {
      strings[7] = f.allocateFilled(static_cast<std::uint16_t>(rest - 6 - 4), 7);
      ASSERT_EQ(f.arenaAndBlock(strings[7]).second, 12);
    }
    std::map<int, std::uint16_t> offsets{{0, 12}};
    for (const auto& [number, handle] : strings) offsets[number] = f.arenaAndBlock(handle).second;
    for (int number : c.releases) {
      f.store.releaseString(strings[number]);
      strings.erase(number);
      ASSERT_EQ(checkStringStore(f.store), "");
    }
    FreeList expected;
    for (const auto& [number, size] : c.freeList) {
      expected.emplace_back(offsets[number], static_cast<std::uint16_t>(size));
    }
    EXPECT_EQ(f.freeList(f.firstArena()), expected);
    for (const auto& [number, handle] : strings) {
      if (number <= 6) {
        EXPECT_TRUE(
            f.holdsPattern(handle, lengths[number - 1], static_cast<std::uint8_t>(number - 1)));
      }
    }
  }
}

TEST(StringStore, ReleasingEveryStringInAnyOrderLeavesOneFreeBlock) {
  struct Case {
    const char* name;
    std::function<void(std::vector<StringHandle>&)> order;
  };
  const Case cases[] = {
      {"in allocation order", [](std::vector<StringHandle>&) {}},
      {"in reverse order", [](std::vector<StringHandle>& h) { std::reverse(h.begin(), h.end()); }},
      {"every other one first",
       [](std::vector<StringHandle>& h) {
         std::stable_partition(h.begin(), h.end(), [](StringHandle x) { return x % 2 == 0; });
       }},
      {"shuffled, seed 1",
       [](std::vector<StringHandle>& h) { std::shuffle(h.begin(), h.end(), std::mt19937(1)); }},
      {"shuffled, seed 2",
       [](std::vector<StringHandle>& h) { std::shuffle(h.begin(), h.end(), std::mt19937(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    std::vector<StringHandle> handles;
    for (int i = 0; i < 90; ++i)
      handles.push_back(f.allocateFilled(static_cast<std::uint16_t>(i * 131 % 600 + 1), 0));
    // The rest taken whole, with 7 spare bytes: the arena has no free block left.
    const std::uint16_t rest = f.freeList(f.firstArena()).front().second;
    handles.push_back(f.allocateFilled(static_cast<std::uint16_t>(rest - 6 - 7), 0));
    ASSERT_TRUE(f.freeList(f.firstArena()).empty());
    ASSERT_EQ(f.arenaCount(), 1u);
    c.order(handles);
    for (StringHandle handle : handles) {
      f.store.releaseString(handle);
      ASSERT_EQ(checkStringStore(f.store), "");
    }
    EXPECT_EQ(f.freeList(f.firstArena()), (FreeList{{12, newArenaFreeBytes}}));
  }
}

TEST(StringStore, HandleTablesEndAtHandle30719) {
  StoreFixture f;
  f.store.setUpStringStore();
  for (std::uint32_t expected = 1; expected <= 30719; ++expected) {
    ASSERT_EQ(f.store.allocateString(1), expected);  // every table's entries in ascending order
    if (expected % 2048 == 2047) {
      ASSERT_EQ(checkStringStore(f.store), "") << expected;
    }
  }
  EXPECT_EQ(f.tableCount(), 15u);
  EXPECT_EQ(f.errorOf([&] { f.store.allocateString(1); }), noHandleLeftError);
  // The block taken for the refused string went back.
  EXPECT_EQ(checkStringStore(f.store), "");
  EXPECT_EQ(f.tableCount(), 15u);
  // A handle given back is the next one handed out, from the first table with one free.
  f.store.releaseString(4000);
  f.store.releaseString(30000);
  EXPECT_EQ(f.store.allocateString(5), 4000);
  EXPECT_EQ(f.store.allocateString(5), 30000);
  EXPECT_EQ(checkStringStore(f.store), "");
}

// Fills the first table with one-byte strings up to `lastHandle`.
void allocateSmall(StoreFixture& f, StringHandle from, StringHandle lastHandle) {
  for (StringHandle h = from; h <= lastHandle; ++h) ASSERT_EQ(f.allocateFilled(1, 9), h);
}

// The resolve of a string in the first table and arena, taken alone where
// the caller compares, answers exactly as the full resolve does, and for any
// other handle leaves its answer untouched for the full resolve to give.
TEST(StringStore, ResolveInFirstAnswersAsTheFullResolveOrNotAtAll) {
  struct Case {
    const char* name;
    StringHandle handle;
    bool answered;
    std::uint16_t length;
  };
  const Case cases[] = {
      {"the empty string", 0, true, 0},
      {"in the first table and arena", 1, true, 14},
      {"the same with bit 15 set", 0x8001, true, 14},
      {"a free entry of the first table", 2, true, 0},
      {"in the second arena", 3, false, 32750},
      {"in the second table", 2048, false, 5},
      {"beyond the chain of tables", 5000, false, 0},
  };
  StoreFixture f;
  f.store.setUpStringStore();
  ASSERT_EQ(f.allocateFilled(14, 1), 1);
  ASSERT_EQ(f.allocateFilled(14, 2), 2);
  ASSERT_EQ(f.allocateFilled(32750, 3), 3);  // fills a second arena
  allocateSmall(f, 4, 2047);
  ASSERT_EQ(f.allocateFilled(5, 4), 2048);
  f.store.releaseString(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t untouched = 0;
    StringBytes found{&untouched, 77};
    EXPECT_EQ(f.store.resolveInFirst(c.handle, found), c.answered);
    const StringBytes full = f.store.resolveString(c.handle);
    EXPECT_EQ(full.length, c.length);
    if (c.answered) {
      EXPECT_EQ(found.bytes, full.bytes);
      EXPECT_EQ(found.length, full.length);
    } else {
      EXPECT_EQ(found.bytes, &untouched);
      EXPECT_EQ(found.length, 77);
    }
  }
}

TEST(StringStore, PoolRunsOut) {
  struct Case {
    const char* name;
    std::uint32_t poolUnits;
    std::function<void(StoreFixture&)> fill;  // then one more string of `length`
    std::uint16_t length;
  };
  const Case cases[] = {
      {"no room for a second arena", fixtures::arenaBlockUnits,
       [](StoreFixture& f) { f.allocateFilled(32750, 1); }, 1},
      {"no room for a second table", fixtures::arenaBlockUnits + fixtures::tableBlockUnits - 1,
       [](StoreFixture& f) { allocateSmall(f, 1, 2047); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f(StoreOptions{.poolUnits = c.poolUnits});
    f.store.setUpStringStore();
    c.fill(f);
    EXPECT_EQ(f.errorOf([&] { f.store.allocateString(c.length); }), poolExhaustedError);
    EXPECT_EQ(checkStringStore(f.store), "");
  }
  StoreFixture tooSmall(StoreOptions{.poolUnits = fixtures::arenaBlockUnits - 1});
  EXPECT_EQ(tooSmall.errorOf([&] { tooSmall.store.setUpStringStore(); }), poolExhaustedError);
}

// Where the pool holds nothing more, a reclaim gives back what has become
// wholly free and the request that fits after it succeeds.
TEST(StringStore, ReclaimGivesBackWhollyFreeTablesAndArenas) {
  struct Case {
    const char* name;
    std::uint32_t poolUnits;
    std::function<void(StoreFixture&)> prepare;
    std::uint16_t length;  // of the request that runs out of pool
    std::size_t arenasAfter;
    std::size_t tablesAfter;
    std::uint16_t freePoolUnits;  // of the one free pool block left, 0: none
  };
  const std::uint32_t arena = fixtures::arenaBlockUnits;
  const std::uint32_t table = fixtures::tableBlockUnits;
  const Case cases[] = {
      {"a wholly free second table makes room for an arena", 2 * arena,
       [](StoreFixture& f) {
         allocateSmall(f, 1, 2048);
         f.store.releaseString(2048);
         f.store.releaseString(1000);  // the new string's handle
       },
       32750, 2, 1, 0},
      {"a wholly free top arena makes room for a table", 2 * arena + table - 1,
       [](StoreFixture& f) {
         allocateSmall(f, 1, 2046);
         const StringHandle big = f.allocateFilled(20000, 1);  // the second arena
         f.store.releaseString(big);
         allocateSmall(f, 2047, 2047);  // back in the first arena
       },
       1, 1, 2, 0},
      {"a wholly free middle arena is split for the table", 3 * arena + table - 1,
       [](StoreFixture& f) {
         allocateSmall(f, 1, 2045);
         const StringHandle second = f.allocateFilled(20000, 1);
         f.allocateFilled(20000, 2);  // the third arena stays in use
         f.store.releaseString(second);
         allocateSmall(f, 2046, 2046);
       },
       1, 2, 2, 2048 - 769 - 2},
      {"two wholly free arenas merge and lower the top", 3 * arena + table - 1,
       [](StoreFixture& f) {
         allocateSmall(f, 1, 2045);
         const StringHandle second = f.allocateFilled(20000, 1);
         const StringHandle third = f.allocateFilled(20000, 2);
         f.store.releaseString(third);
         f.store.releaseString(second);
         allocateSmall(f, 2046, 2047);
       },
       1, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f(StoreOptions{.poolUnits = c.poolUnits});
    f.store.setUpStringStore();
    c.prepare(f);
    ASSERT_EQ(checkStringStore(f.store), "");
    StringHandle handle = 0;
    ASSERT_EQ(f.errorOf([&] { handle = f.allocateFilled(c.length, 5); }), 0);
    EXPECT_EQ(checkStringStore(f.store), "");
    EXPECT_TRUE(f.holdsPattern(handle, c.length, 5));
    EXPECT_EQ(f.arenaCount(), c.arenasAfter);
    EXPECT_EQ(f.tableCount(), c.tablesAfter);
    const std::uint16_t head = f.store.cells().poolFreeHead;
    EXPECT_EQ(head == 0 ? 0 : f.word(head * 16u), c.freePoolUnits);
  }
}

// Damage that the store finds on its own ends the program with 242 instead
// of reaching memory that belongs to something else.
TEST(StringStore, DamageFoundIsError242) {
  struct Case {
    const char* name;
    std::function<void(StoreFixture&, std::vector<StringHandle>&)> damage;
    std::function<void(StoreFixture&, std::vector<StringHandle>&)> action;
  };
  auto release = [](StringHandle h) {
    return [h](StoreFixture& f, std::vector<StringHandle>&) { f.store.releaseString(h); };
  };
  auto noDamage = [](StoreFixture&, std::vector<StringHandle>&) {};
  auto blockAddress = [](StoreFixture& f, StringHandle h) {
    const auto [arena, block] = f.arenaAndBlock(h);
    return f.arenaAddress(arena) + block;
  };
  const Case cases[] = {
      {"release of a handle that no table covers", noDamage, release(2048)},
      {"release with bit 15 set", noDamage, release(0x8001)},
      {"release of a handle already free",
       [](StoreFixture& f, std::vector<StringHandle>& h) { f.store.releaseString(h[1]); },
       [](StoreFixture& f, std::vector<StringHandle>& h) { f.store.releaseString(h[1]); }},
      {"trail tag differs from head tag",
       [&](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(blockAddress(f, h[1]) + 20 - 2, 0x8015);
       },
       release(2)},
      {"owner word names another handle",
       [&](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(blockAddress(f, h[1]) + 2, 3);
       },
       release(2)},
      {"entry names no arena",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(f.entryAddress(h[1]) + 4, 0x0200);
       },
       release(2)},
      {"free list link leads outside the arena",
       [](StoreFixture& f, std::vector<StringHandle>&) {
         f.setWord(f.arenaAddress(f.firstArena()) + 12 + 2, 0xFFF0);
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(32750); }},
      {"free list runs in a circle",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.store.releaseString(h[1]);  // two free blocks, then the second links back
         const std::uint32_t arena = f.arenaAddress(f.firstArena());
         const std::uint16_t second = f.word(arena + f.word(arena + 2) + 2);
         f.setWord(arena + second + 2, f.word(arena + 2));
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(32750); }},
      // A block's tags prove its place, after which its own fields are used
      // unchecked: tags that reach past the arena must stop there.
      {"free block's tag reaches past the arena's end",
       [](StoreFixture& f, std::vector<StringHandle>&) {
         const std::uint32_t arena = f.arenaAddress(f.firstArena());
         f.setWord(arena + f.word(arena + 2), 0x7FF0);
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(1); }},
      {"free block below claims more than lies below it",
       [&](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(blockAddress(f, h[2]) - 2, 0x7FF0);
       },
       release(3)},
      {"table's free head names a live entry",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         const std::uint32_t table = f.entryAddress(0) - 16;
         f.setWord(table + 14, static_cast<std::uint16_t>(f.entryAddress(h[1]) - table));
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(1); }},
      {"table's free head lies past the table",
       [](StoreFixture& f, std::vector<StringHandle>&) {
         f.setWord(f.entryAddress(0) - 16 + 14, 0xFFFA);
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(1); }},
      // Each check below stands alone between a damaged store and a silent
      // success: without it the store reads or writes what is not its own.
      {"second free block's tag reaches past the arena's end",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.store.releaseString(h[1]);  // its block heads the list, the large one second
         const std::uint32_t arena = f.arenaAddress(f.firstArena());
         f.setWord(arena + f.word(arena + f.word(arena + 2) + 2), 0x7FF0);
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(100); }},
      {"entry's length reaches past its arena",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(f.entryAddress(h[1]), 0x7FFF);
       },
       [](StoreFixture& f, std::vector<StringHandle>& h) { f.store.resolveString(h[1]); }},
      {"table's free head names the handle of a live entry",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         const std::uint32_t table = f.entryAddress(0) - 16;
         f.setWord(table + f.word(table + 14) + 2, h[1]);
       },
       [](StoreFixture& f, std::vector<StringHandle>&) { f.store.allocateString(1); }},
      {"entry's length does not fit its block",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(f.entryAddress(h[1]), 15);  // 15 + 6 bytes in a 20-byte block
       },
       release(2)},
      {"block before says free in its trailer only",
       [&](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(blockAddress(f, h[0]) - 2, 20);  // h[1]'s block, whose head tag is in use
       },
       release(1)},
      {"entry points past the memory block",
       [](StoreFixture& f, std::vector<StringHandle>& h) {
         f.setWord(f.entryAddress(h[1]) + 4, 0xFFFF);
       },
       [](StoreFixture& f, std::vector<StringHandle>& h) { f.store.resolveString(h[1]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    std::vector<StringHandle> handles;
    for (int i = 0; i < 3; ++i)
      handles.push_back(f.allocateFilled(14, static_cast<std::uint8_t>(i)));
    c.damage(f, handles);
    EXPECT_EQ(f.errorOf([&] { c.action(f, handles); }), storeDamagedError);
  }
}

// A resolve in the first table finds the entry from the handle and the
// table's first handle word, and it must lie inside the table whatever its
// header words say: on each side of that bound.
TEST(StringStore, ResolveKeepsToTheFirstTablesEntries) {
  struct Case {
    const char* name;
    std::uint16_t firstHandle;  // the header's words as damage left them
    std::uint16_t lastHandle;
    StringHandle handle;
    RuntimeErrorCode error;
  };
  const Case cases[] = {
      {"the last entry, with the last handle word too large", 0, 2048, 2047, 0},
      {"one past the last entry", 0, 2048, 2048, storeDamagedError},
      {"far past it", 0, 0xFFFF, 0x7FFF, storeDamagedError},
      {"the first handle word one too large: the empty entry", 1, 2047, 1, 0},
      {"below the first handle word", 5, 2047, 3, storeDamagedError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    f.allocateFilled(14, 0);
    f.setWord(fixtures::tableParagraph * 16 + 10, c.firstHandle);
    f.setWord(fixtures::tableParagraph * 16 + 12, c.lastHandle);
    StringBytes found{nullptr, 1};
    EXPECT_EQ(f.errorOf([&] { found = f.store.resolveString(c.handle); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(found.length, 0);  // a free entry resolves empty
    }
  }
}

// The accesses the store makes without a check of their own, once a check
// before them has proven the place, are checked all the same in debug and
// sanitizer builds: one past the record stops the program there.
TEST(StringStore, ProvenAccessPastItsRegionStops) {
  if (!checkProvenAccess) {
    GTEST_SKIP() << "proven accesses are checked only in debug and sanitizer builds";
  }
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "this system's GoogleTest has no death tests";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(StoreRegion&)> access;
    bool stops;
  };
  const Case cases[] = {
      {"the last word", [](StoreRegion& r) { r.provenWord(14); }, false},
      {"the record's end as a place", [](StoreRegion& r) { r.provenBytes(16); }, false},
      {"a word one byte over", [](StoreRegion& r) { r.provenWord(15); }, true},
      {"a word written past the end", [](StoreRegion& r) { r.setProvenWord(16, 1); }, true},
      {"a place past the end", [](StoreRegion& r) { r.provenBytes(17); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    StoreMemory memory(f.memory(), f.errors);
    StoreRegion region(memory, 0x1000, 16);
    if (c.stops) {
      EXPECT_DEATH(c.access(region), "proven access");
    } else {
      c.access(region);
    }
  }
#endif
}

// The pool's own tags are checked when a reclaim gives a block back: the
// block's header and trailer, and those of a neighbour that looks free.
TEST(StringStore, DamagedPoolTagsAreError242) {
  struct Case {
    const char* name;
    int block;  // 0, 1, 2: the first, second (wholly free) and third arena's pool block
    bool trailer;
    std::uint16_t field;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"released block: trailer's size", 1, true, 0, 2047},
      {"released block: header says free", 1, false, 2, 0},
      {"released block: trailer says free", 1, true, 2, 0},
      {"block before it looks free, its header disagrees", 0, true, 2, 0},
      {"block after it looks free, its trailer disagrees", 2, false, 2, 0},
      {"block before it: state neither in use nor free", 0, true, 2, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f(
        StoreOptions{.poolUnits = 3 * fixtures::arenaBlockUnits + fixtures::tableBlockUnits - 1});
    f.store.setUpStringStore();
    allocateSmall(f, 1, 2045);
    const StringHandle second = f.allocateFilled(20000, 1);
    f.allocateFilled(20000, 2);
    f.store.releaseString(second);
    allocateSmall(f, 2046, 2046);
    const std::uint32_t header = fixtures::poolStart + c.block * fixtures::arenaBlockUnits;
    const std::uint32_t unit = c.trailer ? header + fixtures::arenaBlockUnits - 1 : header;
    f.setWord(unit * 16 + c.field, c.value);
    EXPECT_EQ(f.errorOf([&] { f.store.allocateString(1); }), storeDamagedError);
  }
}

// Many thousands of random allocations and releases, the whole store checked
// and every live string's bytes compared after each step. A refusal of the
// pool (7) is allowed and must leave everything as it was.
TEST(StringStore, RandomAllocationsAndReleasesKeepTheStoreSound) {
  struct Case {
    const char* name;
    StoreOptions options;
    std::uint32_t seed;
    int steps;
    std::size_t liveTarget;
    bool expectRefusals;
  };
  const Case cases[] = {
      {"32 KB arenas, ample pool", {}, 20240601u, 12000, 48, false},
      {"1 KB arenas, a pool of 300 units",
       {.poolUnits = 300, .arenaBytes = 1024},
       7u,
       20000,
       60,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f(c.options);
    f.store.setUpStringStore();
    const std::uint16_t greatest = f.store.sizes().greatestLength;
    std::mt19937 random(c.seed);
    auto randomLength = [&]() -> std::uint16_t {
      const std::uint32_t kind = random() % 10;
      const std::uint32_t upper = kind < 6   ? 16u
                                  : kind < 9 ? std::min<std::uint32_t>(600, greatest)
                                             : greatest;
      return static_cast<std::uint16_t>(1 + random() % upper);
    };
    struct Live {
      std::uint16_t length;
      std::uint8_t salt;
    };
    std::map<StringHandle, Live> live;
    int refusals = 0;
    bool topLowered = false;
    for (int step = 0; step < c.steps; ++step) {
      const bool allocate =
          live.empty() || random() % 100 < (live.size() < c.liveTarget ? 60u : 35u);
      const std::uint32_t topBefore = f.store.cells().poolTopParagraph;
      if (allocate) {
        const std::uint16_t length = randomLength();
        const auto salt = static_cast<std::uint8_t>(step);
        StringHandle handle = 0;
        const RuntimeErrorCode error = f.errorOf([&] { handle = f.allocateFilled(length, salt); });
        if (error == poolExhaustedError) {
          ++refusals;
        } else {
          ASSERT_EQ(error, 0) << "step " << step;
          ASSERT_FALSE(live.contains(handle)) << "step " << step;
          live[handle] = {length, salt};
        }
      } else {
        auto victim = live.begin();
        std::advance(victim, random() % live.size());
        f.store.releaseString(victim->first);
        live.erase(victim);
      }
      topLowered = topLowered || f.store.cells().poolTopParagraph < topBefore;
      ASSERT_EQ(checkStringStore(f.store), "") << "step " << step;
      for (const auto& [handle, value] : live) {
        ASSERT_TRUE(f.holdsPattern(handle, value.length, value.salt))
            << "step " << step << ", handle " << handle;
      }
    }
    if (c.expectRefusals) {
      EXPECT_GT(refusals, 0);
      EXPECT_TRUE(topLowered) << "no reclaim ever gave memory back";
    } else {
      EXPECT_EQ(refusals, 0);
    }
  }
}

}  // namespace
}  // namespace daycount
