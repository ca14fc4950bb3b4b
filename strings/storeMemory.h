// Bounds-safe access to the program's memory block for the string store.
//
// Addresses are bytes from the block's start (paragraph x 16 + offset); every
// 16-bit field is stored low byte first, as on the PC. Nothing here reads or
// writes outside the block: MemoryView answers "outside" (for the consistency
// walker, which must describe damage rather than stop on it), StoreMemory
// raises error 242, the store being damaged, so that a wrecked link in an
// arena, table or pool block ends the program instead of reaching elsewhere;
// StoreRegion keeps the accesses of one arena or table inside it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "runtime/runtimeErrors.h"

#if defined(__SANITIZE_ADDRESS__)
#define DAYCOUNT_STORE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DAYCOUNT_STORE_SANITIZED 1
#endif
#endif

namespace daycount {

// Debug and sanitizer builds check what each proven accessor itself reaches
// (the word read or written, the place handed out) against its region's bound
// all the same: an access whose proof does not hold then stops there, where it
// is made, instead of reading or writing past its record. A field read through
// a place handed out rests on the check made before it.
#if !defined(NDEBUG) || defined(DAYCOUNT_STORE_SANITIZED)
inline constexpr bool checkProvenAccess = true;
#else
inline constexpr bool checkProvenAccess = false;
#endif

// A fault of the store's own code, not damage: no stored byte can lead here.
[[noreturn]] inline void provenAccessFailed(std::uint64_t end, std::uint64_t usable) {
  std::fprintf(stderr, "string store: proven access up to %llu past its region's %llu bytes\n",
               static_cast<unsigned long long>(end), static_cast<unsigned long long>(usable));
  std::abort();
}

class MemoryView {
 public:
  explicit MemoryView(std::span<std::uint8_t> memory) : memory_(memory) {}

  bool holds(std::uint32_t address, std::uint32_t length) const {
    return address <= memory_.size() && length <= memory_.size() - address;
  }
  std::optional<std::uint16_t> word(std::uint32_t address) const {
    if (!holds(address, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(memory_[address] | (memory_[address + 1] << 8));
  }
  // The bytes at `address`, or nullptr when any of them lies outside.
  std::uint8_t* bytes(std::uint32_t address, std::uint32_t length) const {
    return holds(address, length) ? memory_.data() + address : nullptr;
  }
  std::span<std::uint8_t> memory() const { return memory_; }

 private:
  std::span<std::uint8_t> memory_;
};

// A 16-bit field, low byte first. On a little-endian host that is the host's
// own order, and the field is copied as it lies.
inline std::uint16_t loadWord(const std::uint8_t* at) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  }
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void storeWord(std::uint8_t* at, std::uint16_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, 2);
    return;
  }
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

class StoreMemory {
 public:
  StoreMemory(std::span<std::uint8_t> memory, RuntimeErrors& errors)
      : view_(memory), errors_(errors) {}

  std::uint16_t word(std::uint32_t address) const { return loadWord(bytes(address, 2)); }
  void setWord(std::uint32_t address, std::uint16_t value) { storeWord(bytes(address, 2), value); }
  std::uint8_t* bytes(std::uint32_t address, std::uint32_t length) const {
    std::uint8_t* at = view_.bytes(address, length);
    if (at == nullptr) damaged();
    return at;
  }
  [[noreturn]] void damaged() const { errors_.raiseError(storeDamagedError); }

  const MemoryView& view() const { return view_; }
  RuntimeErrors& errors() const { return errors_; }

 private:
  MemoryView view_;
  RuntimeErrors& errors_;
};

// One arena or table: byte offsets from its start, every access inside it, so
// that a damaged link cannot reach into the record next to it. An access must
// lie inside the record and inside the memory block; both are one bound, the
// part of the record that the block holds.
class StoreRegion {
 public:
  StoreRegion(StoreMemory& memory, std::uint32_t base, std::uint32_t bytes)
      : memory_(&memory), data_(memory.view().memory().data()) {
    const std::size_t size = memory.view().memory().size();
    if (base < size) {
      data_ += base;
      usable_ = std::min<std::uint64_t>(bytes, size - base);
    }
  }

  // A record that lies whole inside the memory block at `data`, known so
  // before: nothing to compute.
  StoreRegion(StoreMemory& memory, std::uint8_t* data, std::uint64_t bytes)
      : memory_(&memory), data_(data), usable_(bytes) {}

  std::uint16_t word(std::uint32_t offset) const { return loadWord(bytes(offset, 2)); }
  void setWord(std::uint32_t offset, std::uint16_t value) { storeWord(bytes(offset, 2), value); }
  // One comparison in 64 bits: the sum of two 32-bit values cannot wrap there.
  std::uint8_t* bytes(std::uint32_t offset, std::uint32_t length) const {
    if (std::uint64_t{offset} + length > usable_) memory_->damaged();
    return data_ + offset;
  }
  // The word `field` bytes into the item at `base`, `base` read from
  // memory: checked as setWord(base + field) is, the sum made where it
  // cannot wrap.
  void setField(std::uint32_t base, std::uint32_t field, std::uint16_t value) {
    if (std::uint64_t{base} + field + 2 > usable_) memory_->damaged();
    storeWord(data_ + base + field, value);
  }
  [[noreturn]] void damaged() const { memory_->damaged(); }

  // The bound every access is checked against. An operation that has checked
  // a field's place against it once reads and writes that field through the
  // proven accessors, without a check of their own.
  std::uint64_t usable() const { return usable_; }
  // The place `offset` bytes in, which may be the record's end.
  std::uint8_t* provenBytes(std::uint32_t offset) const {
    checkProven(offset, 0);
    return data_ + offset;
  }
  std::uint16_t provenWord(std::uint32_t offset) const {
    checkProven(offset, 2);
    return loadWord(data_ + offset);
  }
  void setProvenWord(std::uint32_t offset, std::uint16_t value) {
    checkProven(offset, 2);
    storeWord(data_ + offset, value);
  }

 private:
  void checkProven(std::uint32_t offset, std::uint32_t length) const {
    if constexpr (checkProvenAccess) {
      if (std::uint64_t{offset} + length > usable_) provenAccessFailed(offset + length, usable_);
    }
  }

  const StoreMemory* memory_;
  std::uint8_t* data_;
  // The record's bytes that lie inside the memory block, in the width of
  // the sums checked against it.
  std::uint64_t usable_ = 0;
};

}  // namespace daycount
