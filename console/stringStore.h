// The string store: numbered handles in a chain of HandleTables, each string's
// bytes in a tagged block of a 32 KB StringArena, arenas and further tables
// taken from the MemoryPool in the program's memory block.
#pragma once

#include <cstdint>
#include <span>

namespace daycount {

class RuntimeErrors;

using StringHandle = std::uint16_t;  // 15 bits; 0 is the empty string

struct StringBytes {
  std::uint8_t* bytes = nullptr;  // valid while the value is stored
  std::uint16_t length = 0;
};

// Where the store lives in the program's memory block, in paragraphs (16
// bytes) from the block's start: the first HandleTable among the fixed areas,
// and the pool from its start up to the top of memory.
struct StoreLayout {
  std::uint16_t firstTableParagraph = 0;
  std::uint16_t poolStartParagraph = 0;
  std::uint32_t poolLimitParagraph = 0;  // the top of memory; may be 65536
  std::uint16_t arenaBytes = 32768;
};

class StringStore {
 public:
  StringStore(std::span<std::uint8_t> memory, const StoreLayout& layout, RuntimeErrors& errors);

  void setUpStringStore();
  StringHandle allocateString(std::uint16_t length);
  void releaseString(StringHandle handle);
  StringBytes resolveString(StringHandle handle);

 private:
  std::span<std::uint8_t> memory_;
  StoreLayout layout_;
  RuntimeErrors& errors_;
};

}  // namespace daycount
