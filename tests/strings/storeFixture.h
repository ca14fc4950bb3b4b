// A string store in the in-memory host's memory block, with readers for the
// bytes the store keeps there, for the store's and the string values' tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/memoryPlatform.h"
#include "runtime/programEnd.h"
#include "runtime/runtimeErrors.h"
#include "strings/stringStore.h"
#include "strings/stringStoreCheck.h"

namespace daycount::fixtures {

inline constexpr std::uint16_t tableParagraph = 0x100;
inline constexpr std::uint16_t poolStart = 0x410;  // just above the first table's 769 paragraphs
inline constexpr std::uint32_t arenaBlockUnits = 2048 + 2;
inline constexpr std::uint32_t tableBlockUnits = 769 + 2;

struct StoreOptions {
  std::uint32_t poolUnits = 0x9000;  // from poolStart; the block is sized to hold it
  std::uint16_t arenaBytes = 32768;
};

class StoreFixture {
 public:
  explicit StoreFixture(StoreOptions options = {})
      : host(
            platform::MachineAnswers{.memoryKib = (poolStart + options.poolUnits) * 16 / 1024 + 1}),
        store(host.memoryBlock(),
              StoreLayout{tableParagraph, poolStart, poolStart + options.poolUnits,
                          options.arenaBytes, 0x0FF0},
              errors) {}

  // The code that `action` raised; 0 when it returned.
  RuntimeErrorCode errorOf(const std::function<void()>& action) {
    work.currentErrorCode = 0;
    try {
      action();
    } catch (const ProgramEnded&) {
      return static_cast<RuntimeErrorCode>(work.currentErrorCode);
    }
    return 0;
  }

  std::span<std::uint8_t> memory() { return host.memoryBlock(); }
  std::uint16_t word(std::uint32_t address) {
    return static_cast<std::uint16_t>(memory()[address] | (memory()[address + 1] << 8));
  }
  void setWord(std::uint32_t address, std::uint16_t value) {
    memory()[address] = static_cast<std::uint8_t>(value);
    memory()[address + 1] = static_cast<std::uint8_t>(value >> 8);
  }

  std::uint16_t firstArena() const { return store.cells().firstArena; }
  std::uint32_t arenaAddress(std::uint16_t arena) const { return arena * 16u; }
  // Where in its arena the block of a stored string starts, and that arena.
  std::pair<std::uint16_t, std::uint16_t> arenaAndBlock(StringHandle handle) {
    const std::uint32_t entry = entryAddress(handle);
    return {word(entry + 4), static_cast<std::uint16_t>(word(entry + 2) - 4)};
  }
  std::uint16_t blockTag(StringHandle handle) {
    const auto [arena, block] = arenaAndBlock(handle);
    return word(arenaAddress(arena) + block);
  }
  // The entry of a handle in the chain of tables.
  std::uint32_t entryAddress(StringHandle handle) {
    std::uint32_t table = tableParagraph;
    while (word(table * 16 + 12) < handle) table = word(table * 16 + 2);
    return table * 16 + 16 + 6u * (handle - word(table * 16 + 10));
  }
  // The free list of an arena, in list order: (offset, size) pairs.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> freeList(std::uint16_t arena) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks;
    const std::uint32_t base = arenaAddress(arena);
    for (std::uint16_t at = word(base + 2); at != 0 && blocks.size() < 5000;
         at = word(base + at + 2)) {
      blocks.emplace_back(at, word(base + at));
    }
    return blocks;
  }
  std::size_t arenaCount() {
    std::size_t count = 0;
    for (std::uint16_t at = firstArena(); at != 0; at = word(arenaAddress(at) + 8)) ++count;
    return count;
  }
  std::size_t tableCount() {
    std::size_t count = 1;
    for (std::uint16_t at = word(tableParagraph * 16 + 2); at != 0; at = word(at * 16 + 2)) ++count;
    return count;
  }

  // A string of `length` bytes whose content says which string it is.
  StringHandle allocateFilled(std::uint16_t length, std::uint8_t salt) {
    const StringHandle handle = store.allocateString(length);
    const StringBytes bytes = store.resolveString(handle);
    for (std::uint16_t i = 0; i < length; ++i) bytes.bytes[i] = pattern(salt, i);
    return handle;
  }
  static std::uint8_t pattern(std::uint8_t salt, std::uint16_t i) {
    return static_cast<std::uint8_t>(salt * 31 + i * 7 + (i >> 8));
  }
  bool holdsPattern(StringHandle handle, std::uint16_t length, std::uint8_t salt) {
    const StringBytes bytes = store.resolveString(handle);
    if (bytes.length != length) return false;
    for (std::uint16_t i = 0; i < length; ++i) {
      if (bytes.bytes[i] != pattern(salt, i)) return false;
    }
    return true;
  }

  platform::MemoryPlatform host;
  WorkArea work;
  Termination termination{host, work};
  RuntimeErrors errors{work, termination};
  StringStore store;
};

}  // namespace daycount::fixtures
