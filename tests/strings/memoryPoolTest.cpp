#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/memoryPlatform.h"
#include "runtime/programEnd.h"
#include "strings/memoryPool.h"

namespace daycount {
namespace {

constexpr std::uint16_t start = 0x10;
constexpr std::uint32_t limit = start + 200;

// A pool of 200 units on its own, with a reader of its blocks.
struct PoolFixture {
  platform::MemoryPlatform host{platform::MachineAnswers{.memoryKib = 64}};
  WorkArea work;
  Termination termination{host, work};
  RuntimeErrors errors{work, termination};
  StoreMemory memory{host.memoryBlock(), errors};
  StoreLayout layout{0, start, limit, 32768, 0};
  StoreCells cells;
  MemoryPool pool{memory, layout, cells};

  std::uint16_t word(std::uint32_t paragraph, std::uint16_t field) {
    return *memory.view().word(paragraph * 16 + field);
  }
  // Each block from the pool's start as "size" (in use) or "(size)" (free),
  // then "| top" with the top's distance from the start.
  std::string blocks() {
    std::ostringstream text;
    for (std::uint32_t at = start; at < cells.poolTopParagraph; at += word(at, 0) + 2u) {
      const std::uint16_t size = word(at, 0);
      const bool free = word(at, 2) == 0;
      EXPECT_EQ(word(at + 1 + size, 0), size);
      EXPECT_EQ(word(at + 1 + size, 2), word(at, 2));
      text << (free ? "(" : "") << size << (free ? ") " : " ");
    }
    text << "| " << cells.poolTopParagraph - start;
    return text.str();
  }
  // The free list's block sizes in list order.
  std::string freeList() {
    std::ostringstream text;
    std::uint16_t previous = 0;
    for (std::uint16_t at = cells.poolFreeHead; at != 0; previous = at, at = word(at, 4)) {
      EXPECT_EQ(word(at, 6), previous);
      text << word(at, 0) << ' ';
    }
    return text.str();
  }
};

TEST(MemoryPool, FirstFitSplitsAtFiveSpareUnitsAndMergesOnRelease) {
  struct Case {
    const char* name;
    std::vector<int>
        steps;  // n > 0: allocate n units; -k: release the k-th block allocated (from 1)
    std::string blocks;
    std::string freeList;
  };
  // Blocks 1 to 4 of 10, 20, 10 and 30 units lie one above the other; what
  // follows works on the hole that releasing some of them leaves.
  const std::vector<int> four = {10, 20, 10, 30};
  auto with = [&](std::vector<int> more) {
    std::vector<int> steps = four;
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  const Case cases[] = {
      {"blocks grow at the top", four, "10 20 10 30 | 78", ""},
      {"a released block between two in use is listed", with({-2}), "10 (20) 10 30 | 78", "20 "},
      {"4 spare units: the block is taken whole", with({-2, 16}), "10 20 10 30 | 78", ""},
      {"5 spare units: split, the rest listed in its place", with({-2, 15}), "10 15 (3) 10 30 | 78",
       "3 "},
      {"too small a hole: the top grows", with({-2, 21}), "10 (20) 10 30 21 | 101", "20 "},
      {"first fit follows the list from its head", with({5, -2, -4, 19}),
       "10 (20) 10 19 (9) 5 | 85", "9 20 "},
      {"merged with the free block before it", with({-2, -3}), "10 (32) 30 | 78", "32 "},
      {"merged with the free block after it", with({-3, -2}), "10 (32) 30 | 78", "32 "},
      {"merged with both, one listed block left", with({-1, -3, -2}), "(44) 30 | 78", "44 "},
      {"a block at the top lowers the top", with({-4}), "10 20 10 | 46", ""},
      {"the top falls past free blocks below it", with({-2, -3, -4}), "10 | 12", ""},
      {"everything given back empties the pool", with({-1, -2, -3, -4}), "| 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolFixture f;
    f.pool.reset();
    std::vector<std::uint16_t> allocated;
    for (int step : c.steps) {
      if (step > 0) {
        allocated.push_back(f.pool.poolAllocate(static_cast<std::uint16_t>(step)));
        ASSERT_NE(allocated.back(), 0);
      } else {
        f.pool.poolRelease(allocated[-step - 1]);
      }
    }
    EXPECT_EQ(f.blocks(), c.blocks);
    EXPECT_EQ(f.freeList(), c.freeList);
  }
}

TEST(MemoryPool, RequestThatReachesPastTheLimitIsRefused) {
  PoolFixture f;
  f.pool.reset();
  EXPECT_EQ(f.pool.poolAllocate(199), 0);
  EXPECT_EQ(f.pool.poolAllocate(198), start + 1);  // the data lies just above the header
  EXPECT_EQ(f.pool.poolAllocate(0), 0);
  EXPECT_EQ(f.blocks(), "198 | 200");
}

}  // namespace
}  // namespace daycount
