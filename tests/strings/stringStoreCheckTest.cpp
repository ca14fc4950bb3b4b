/*
 * Checks that checkStringStore reports corrupt layouts, with one table-driven test. For each row a
 * new fixture store gets four strings, the second is released, and the checker must return an
 * empty description. The row's function then overwrites a few 16-bit words directly in the
 * fixture's memory, and a second check must mention the expected text. The offsets written assume
 * exactly that sequence of allocations and the release.
 */
#include <gtest/gtest.h>

#include "strings/stringStoreCheck.h"
#include "tests/strings/storeFixture.h"

namespace daycount {
namespace {

using fixtures::StoreFixture;

// The walker is only worth running after every step if it sees damage: each
// case breaks one thing the store's layout promises.
TEST(CheckStringStore, DescribesTheFirstViolation) {
  struct Case {
    const char* name;
    std::function<void(StoreFixture&)> damage;
    const char* expected;  // part of the description
  };
  // Handles 1 to 4 hold 14-byte strings (20-byte blocks) from the arena's
  // top down; handle 2's block is free between 1 and 3.
  auto block = [](StoreFixture& f, StringHandle h) {
    const auto [arena, offset] = f.arenaAndBlock(h);
    return f.arenaAddress(arena) + offset;
  };
  // Block 1 starts at 32748 and block 2 at 32728, both counted from the arena's start.
  const std::uint32_t hole = 32768 - 40;
  auto arena = [](StoreFixture& f) { return f.arenaAddress(f.firstArena()); };
  const Case cases[] = {
      {"trail tag", [&](StoreFixture& f) { f.setWord(block(f, 3) + 18, 0x8016); },
       "trail tag differs from head tag"},
      {"a block that runs past the arena's end",
       [&](StoreFixture& f) {
         // Bit 15 marks a block in use and the rest is its size, so 0x8014 shrinks to 18 bytes.
         // Both tags agree, at 0 and 16, and the walk moves on to 32748 + 18 = 32766. There it
         // meets the old trail tag, still 20, which reaches past 32768.
         f.setWord(block(f, 1), 0x8012);
         f.setWord(block(f, 1) + 16, 0x8012);
       },
       "block at 32766: size 20"},
      {"previous link", [&](StoreFixture& f) { f.setWord(arena(f) + hole + 4, 12); },
       "previous link is not 0"},
      {"last free", [&](StoreFixture& f) { f.setWord(arena(f) + 4, hole); }, "last free"},
      {"a free block left off the list",
       [&](StoreFixture& f) {
         f.setWord(arena(f) + 2, 12);  // the list starts at the big block
         // The big block is now first, so its link back to the hole must go, or the previous link
         // would be reported instead.
         f.setWord(arena(f) + 12 + 4, 0);
       },
       "free list misses free blocks"},
      {"two free blocks side by side",
       [&](StoreFixture& f) {
         // Clearing bit 15 in both tags makes block 3 look free, directly below the hole.
         f.setWord(block(f, 3), 20);
         f.setWord(block(f, 3) + 18, 20);
       },
       "two free blocks side by side"},
      {"sentinel", [&](StoreFixture& f) { f.setWord(arena(f) + 10, 0x000C); }, "sentinel"},
      {"entry names the wrong block",
       [](StoreFixture& f) { f.setWord(f.entryAddress(3) + 2, 12 + 4); },
       "handle 3: names no in-use block"},
      {"owner word", [&](StoreFixture& f) { f.setWord(block(f, 3) + 2, 4); },
       "handle 3: its block names another owner"},
      {"entry longer than its block", [](StoreFixture& f) { f.setWord(f.entryAddress(3), 15); },
       "block too small"},
      {"an entry in use that looks free", [](StoreFixture& f) { f.setWord(f.entryAddress(4), 0); },
       "handle 4: free entry does not name itself"},
      {"block owned by no handle",
       [](StoreFixture& f) {
         // Handle 4's entry is turned into a well-formed free one: length 0, its own handle, then
         // the old list head, which must be read before the head is replaced. Only the block,
         // still marked in use, is left inconsistent.
         const std::uint32_t entry = f.entryAddress(4);
         f.setWord(entry, 0);
         f.setWord(entry + 2, 4);
         f.setWord(entry + 4, f.word(fixtures::tableParagraph * 16 + 14));
         f.setWord(fixtures::tableParagraph * 16 + 14,
                   static_cast<std::uint16_t>(entry - fixtures::tableParagraph * 16));
       },
       "is named by 0 handles"},
      {"free entry off its list",
       [](StoreFixture& f) { f.setWord(fixtures::tableParagraph * 16 + 14, 16 + 6 * 5); },
       "handle 2: free entry not on its table's free list"},
      {"handle 0 in use", [](StoreFixture& f) { f.setWord(fixtures::tableParagraph * 16 + 16, 1); },
       "handle 0"},
      {"table range", [](StoreFixture& f) { f.setWord(fixtures::tableParagraph * 16 + 12, 2048); },
       "covers the wrong handles"},
      {"pool trailer", [](StoreFixture& f) { f.setWord((fixtures::poolStart + 2049) * 16, 7); },
       "header and trailer disagree"},
      {"pool state", [](StoreFixture& f) { f.setWord(fixtures::poolStart * 16 + 2, 0x1234); },
       "pool block 0410h: state 1234h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.store.setUpStringStore();
    for (int i = 0; i < 4; ++i) f.allocateFilled(14, static_cast<std::uint8_t>(i));
    // Both neighbours are in use, so the block stays separate and heads the free list.
    f.store.releaseString(2);
    ASSERT_EQ(block(f, 1), arena(f) + 32768 - 20);
    // An empty result here ties the later description to the damage alone.
    ASSERT_EQ(checkStringStore(f.store), "");
    c.damage(f);
    EXPECT_NE(checkStringStore(f.store).find(c.expected), std::string::npos)
        << checkStringStore(f.store);
  }
}

}  // namespace
}  // namespace daycount
