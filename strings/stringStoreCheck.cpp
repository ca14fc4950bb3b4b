/*
 * Walks a string store from the pool upwards and turns the first broken rule into a text. The pool
 * walk records the blocks it finds; the table and arena walks claim those blocks and record in-use
 * entries and arena blocks; a last pass matches the records against each other. The order is
 * fixed, since the later passes look things up in what the earlier ones recorded. A failed check
 * throws a local exception that ends the walk, so later checks can rely on the earlier ones having
 * held.
 */
#include "strings/stringStoreCheck.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "strings/handleTable.h"

namespace daycount {

using namespace storeFormat;

namespace {

struct Violation {
  std::string what;
};

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(value));
  return text;
}

// units counts the paragraphs between the header and the trailer, which take one paragraph each. A
// block at 0100h with 3 units has its data at 0101h to 0103h, its trailer at 0104h and its
// neighbour at 0105h.
struct PoolBlock {
  std::uint16_t units;
  bool inUse;
  int claims = 0;  // arenas and tables that live in it
};

struct ArenaBlock {
  std::uint16_t size;
  bool inUse;
  std::uint16_t owner;
  int namedBy = 0;  // in-use entries that name it
};

struct InUseEntry {
  StringHandle handle;
  HandleEntry entry;
};

// Serves a single run: the records are not cleared, so a second run would find the first arena
// already in arenas_ and report a cycle.
class Walker {
 public:
  explicit Walker(const StringStore& store)
      : memory_(store.memory()),
        layout_(store.layout()),
        sizes_(store.sizes()),
        cells_(store.cells()) {}

  void run() {
    walkPool();
    walkTables();
    walkArenas();
    crossCheck();
  }

 private:
  // Does not return, so code after a failed test can use the value it guards, as word() does with
  // its optional.
  [[noreturn]] static void fail(const std::string& what) { throw Violation{what}; }

  std::uint16_t word(std::uint32_t address, const std::string& what) const {
    const std::optional<std::uint16_t> value = memory_.word(address);
    if (!value) fail(what + " lies outside the memory block");
    return *value;
  }

  // ---- pool ------------------------------------------------------------------

  std::uint16_t poolWord(std::uint32_t paragraph, std::uint16_t field) const {
    const std::optional<std::uint16_t> value = memory_.word(paragraph * paragraphBytes + field);
    if (!value) fail("pool unit " + hex(paragraph) + " lies outside the memory block");
    return *value;
  }

  void walkPool() {
    const std::uint32_t top = cells_.poolTopParagraph;
    if (top < layout_.poolStartParagraph || top > layout_.poolLimitParagraph) {
      fail("pool top " + hex(top) + " outside the pool");
    }
    bool previousFree = false;
    std::uint32_t at = layout_.poolStartParagraph;
    while (at < top) {
      const std::string name = "pool block " + hex(at);
      const std::uint16_t units = poolWord(at, poolSize);
      const std::uint16_t state = poolWord(at, poolState);
      // Computed in 32 bits, so a corrupt size of FFFFh gives a far trailer instead of wrapping
      // round to a low paragraph.
      const std::uint32_t trailer = at + 1 + units;
      if (state != poolInUse && state != poolFree) fail(name + ": state " + hex(state));
      // The trailer is the block's last paragraph and must itself lie below the top, so the walk
      // cannot step over the top and ends exactly on it.
      if (trailer >= top) fail(name + ": runs past the pool top");
      if (poolWord(trailer, poolSize) != units || poolWord(trailer, poolState) != state) {
        fail(name + ": header and trailer disagree");
      }
      const bool free = state == poolFree;
      if (free && previousFree) fail(name + ": two free pool blocks side by side");
      if (free && trailer + 1 == top) fail(name + ": a free pool block ends at the top");
      poolBlocks_[at] = {units, !free};
      previousFree = free;
      at = trailer + 1;
    }

    std::size_t listed = 0;
    std::uint16_t previous = 0;
    // Paragraph 0 ends the list, and the first block's previous link must be 0 as well.
    for (std::uint16_t node = cells_.poolFreeHead; node != 0;
         previous = node, node = poolWord(node, poolNextFree)) {
      const auto found = poolBlocks_.find(node);
      if (found == poolBlocks_.end() || found->second.inUse) {
        fail("pool free list names " + hex(node) + ", not a free block");
      }
      if (++listed > poolBlocks_.size()) fail("pool free list has a cycle");
      if (poolWord(node, poolPrevFree) != previous) {
        fail("pool free block " + hex(node) + ": previous link is not " + hex(previous));
      }
    }
    std::size_t free = 0;
    for (const auto& [header, block] : poolBlocks_) free += block.inUse ? 0 : 1;
    // Each listed node was found to be a free block and the list has no repeats, so equal counts
    // mean that the list and the free blocks are the same set.
    if (listed != free) fail("pool free list misses free blocks");
  }

  // A table or arena at `paragraph` is the data of one in-use pool block.
  void claimPoolBlock(std::uint16_t paragraph, std::uint16_t units, const std::string& name) {
    // Tables and arenas are named by their first data paragraph, one past the header that keys
    // poolBlocks_. For paragraph 0 the subtraction wraps, and the test for 0 refuses it.
    const auto found = poolBlocks_.find(paragraph - 1u);
    if (paragraph == 0 || found == poolBlocks_.end() || !found->second.inUse ||
        found->second.units != units) {
      fail(name + " is not an in-use pool block of " + std::to_string(units) + " units");
    }
    // This also stops a table chain that loops back to a pool table, as its block would be claimed
    // a second time.
    if (++found->second.claims > 1) fail(name + " shares its pool block");
  }

  // ---- handle tables -----------------------------------------------------

  void walkTables() {
    std::uint16_t at = layout_.firstTableParagraph;
    for (std::uint32_t index = 0;; ++index) {
      const std::string name = "table " + hex(at);
      // The first table's place comes from the layout, not from a pool block, so only its
      // successors claim one.
      if (index > 0) claimPoolBlock(at, sizes_.tableUnits, name);
      // A table's place in the chain fixes its handles: with 2048 entries a table, index 1 must
      // state 2048 to 4095.
      const std::uint32_t first = index * sizes_.entriesPerTable;
      if (first + sizes_.entriesPerTable > handleLimit) fail(name + ": handles past 32767");
      const std::uint32_t base = at * paragraphBytes;
      auto field = [&](std::uint32_t offset) { return word(base + offset, name); };
      if (field(tableFirstHandle) != first ||
          field(tableLastHandle) != first + sizes_.entriesPerTable - 1) {
        fail(name + ": covers the wrong handles");
      }
      for (std::uint16_t reserved = tableReserved; reserved < tableFirstHandle; reserved += 2) {
        if (field(reserved) != 0) fail(name + ": reserved word not 0");
      }
      std::vector<bool> listed(sizes_.entriesPerTable);
      // Links are byte offsets from the table's start, kept in the word that names the arena once
      // an entry is in use; 0 ends the list.
      for (std::uint16_t node = field(tableFreeHead); node != 0; node = field(node + entryArena)) {
        // For a node inside the table header this wraps to a large number, which the first test
        // below refuses before the vector is indexed.
        const std::uint32_t entry = node - tableHeaderBytes;
        if (node < tableHeaderBytes || entry % entryBytes != 0 ||
            entry / entryBytes >= sizes_.entriesPerTable) {
          fail(name + ": free list names offset " + hex(node));
        }
        if (listed[entry / entryBytes]) fail(name + ": free list has a cycle");
        listed[entry / entryBytes] = true;
      }
      for (std::uint32_t i = 0; i < sizes_.entriesPerTable; ++i) {
        const std::uint32_t entry = tableHeaderBytes + i * entryBytes;
        const auto handle = static_cast<StringHandle>(first + i);
        const HandleEntry held{field(entry + entryLength), field(entry + entryOffset),
                               field(entry + entryArena)};
        auto what = [handle] { return "handle " + std::to_string(handle); };
        // Handle 0 has length 0 like a free entry, so it must be sorted out before the test for
        // free entries.
        if (handle == 0) {
          if (held.length != 0 || held.offset != 0 || held.arena != 0 || listed[0]) {
            fail("handle 0 is not held back as the empty string");
          }
        } else if (held.length == 0) {
          // With 2048 entries a table, the free entry at i = 5 of the second table must hold 2053
          // in its offset word.
          if (held.offset != handle) fail(what() + ": free entry does not name itself");
          if (!listed[i]) fail(what() + ": free entry not on its table's free list");
        } else {
          if (listed[i]) fail(what() + ": in use but on the free list");
          if (held.length > sizes_.greatestLength) fail(what() + ": length too great");
          inUse_.push_back({handle, held});
        }
      }
      const std::uint16_t next = field(tableNext);
      if (next == 0) break;
      at = next;
    }
  }

  // ---- arenas ------------------------------------------------------------------

  void walkArenas() {
    if (cells_.firstArena == 0) fail("no first arena");
    std::uint16_t at = cells_.firstArena;
    while (at != 0) {
      const std::string name = "arena " + hex(at);
      claimPoolBlock(at, sizes_.arenaUnits, name);
      if (!arenas_.emplace(at, std::map<std::uint16_t, ArenaBlock>{}).second) {
        fail(name + ": the arena chain has a cycle");
      }
      walkArena(at, name, arenas_[at]);
      at = word(at * paragraphBytes + arenaNext, name);
    }
  }

  void walkArena(std::uint16_t arena, const std::string& name,
                 std::map<std::uint16_t, ArenaBlock>& blocks) {
    const std::uint32_t base = arena * paragraphBytes;
    auto field = [&](std::uint32_t offset) { return word(base + offset, name); };
    if (field(0) != sentinelTag || field(arenaSentinelTrailer) != sentinelTag) {
      fail(name + ": sentinel tags not 800Ch");
    }
    bool previousFree = false;
    std::uint32_t offset = arenaHeaderBytes;
    while (offset < sizes_.arenaBytes) {
      auto what = [&name, offset] { return name + ": block at " + std::to_string(offset); };
      const std::uint16_t tag = field(offset);
      const auto size = static_cast<std::uint16_t>(tag & ~inUseBit);
      // The lower bound keeps the loop moving, since a size of 0 would read the same tag for ever.
      // The upper bound keeps the trail tag inside the arena.
      if (size < smallestBlock || offset + size > sizes_.arenaBytes) {
        fail(what() + ": size " + std::to_string(size));
      }
      if (field(offset + size - 2) != tag) fail(what() + ": trail tag differs from head tag");
      const bool free = (tag & inUseBit) == 0;
      if (free && previousFree) fail(what() + ": two free blocks side by side");
      // The owner word is recorded for free blocks too, but crossCheck refuses a free block before
      // it compares owners.
      blocks[static_cast<std::uint16_t>(offset)] = {size, !free, field(offset + blockOwner)};
      previousFree = free;
      offset += size;
    }

    std::size_t listed = 0;
    std::uint16_t previous = 0;
    for (std::uint16_t node = field(arenaFirstFree); node != 0;
         previous = node, node = field(node + blockNextFree)) {
      const auto found = blocks.find(node);
      if (found == blocks.end() || found->second.inUse) {
        fail(name + ": free list names " + std::to_string(node) + ", not a free block");
      }
      if (++listed > blocks.size()) fail(name + ": free list has a cycle");
      if (field(node + blockPrevFree) != previous) {
        fail(name + ": free block " + std::to_string(node) + ": previous link is not " +
             std::to_string(previous));
      }
    }
    // With an empty list previous is still 0, so the last free word must then be 0 too.
    if (field(arenaLastFree) != previous) fail(name + ": last free is not the list's last");
    std::size_t free = 0;
    for (const auto& [at, block] : blocks) free += block.inUse ? 0 : 1;
    if (listed != free) fail(name + ": free list misses free blocks");
  }

  // ---- entries against blocks, pool blocks against their users -------------------

  void crossCheck() {
    for (const InUseEntry& used : inUse_) {
      auto what = [&used] { return "handle " + std::to_string(used.handle); };
      const auto arena = arenas_.find(used.entry.arena);
      if (arena == arenas_.end()) fail(what() + ": names no arena of the chain");
      // An entry names the string's first byte, while blocks are keyed by their head tag,
      // blockStringStart bytes lower. A smaller offset wraps in the cast and could hit a real
      // block by chance, so the next test refuses it first.
      const auto block =
          arena->second.find(static_cast<std::uint16_t>(used.entry.offset - blockStringStart));
      if (used.entry.offset < blockStringStart || block == arena->second.end() ||
          !block->second.inUse) {
        fail(what() + ": names no in-use block");
      }
      if (used.entry.length + blockOverhead > block->second.size) {
        fail(what() + ": block too small for its length");
      }
      if (block->second.owner != used.handle) fail(what() + ": its block names another owner");
      ++block->second.namedBy;
    }
    for (const auto& [arena, blocks] : arenas_) {
      for (const auto& [offset, block] : blocks) {
        // The owner word holds one handle, so a second entry naming the same block has already
        // failed above. What this finds is a block in use that no entry names.
        if (block.inUse && block.namedBy != 1) {
          fail("arena " + hex(arena) + ": block at " + std::to_string(offset) + " is named by " +
               std::to_string(block.namedBy) + " handles");
        }
      }
    }
    // Tables and arenas have made their claims by now, so an in-use block without one is storage
    // that neither chain reaches.
    for (const auto& [header, block] : poolBlocks_) {
      if (block.inUse && block.claims == 0) {
        fail("pool block " + hex(header) + " is neither an arena nor a table");
      }
    }
  }

  const MemoryView& memory_;
  const StoreLayout& layout_;
  const StoreSizes& sizes_;
  const StoreCells& cells_;
  std::map<std::uint32_t, PoolBlock> poolBlocks_;
  std::map<std::uint16_t, std::map<std::uint16_t, ArenaBlock>> arenas_;
  std::vector<InUseEntry> inUse_;
};

}  // namespace

// Only Violation becomes a text. Other exceptions, such as std::bad_alloc while the records grow,
// go on to the caller.
std::string checkStringStore(const StringStore& store) {
  try {
    Walker(store).run();
  } catch (const Violation& violation) {
    return violation.what;
  }
  return {};
}

}  // namespace daycount
