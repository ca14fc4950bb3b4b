// String values: the StringStack through which strings pass from the
// operation that makes them to the one that consumes them, the constant table,
// and the string variables as handles.
//
// Ownership: every stored string has exactly one owner, a string variable or a
// temporary entry of the StringStack, and its storage goes back to the store
// the moment that owner drops it. A reference entry (bit 15 set) owns nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "strings/stringStore.h"

namespace daycount {

class RuntimeErrors;

enum class StringOrder : std::uint8_t { less, equal, greater };

// The program's constant texts: each entry a 16-bit length (low byte first)
// and its bytes, named by the byte position of its length field.
using StringConstantTable = std::span<const std::uint8_t>;

// The text of the entry at `position`. Positions are the program's own
// constants: one that names no whole entry is a fault of the calling code and
// throws std::out_of_range.
std::span<const std::uint8_t> constantText(StringConstantTable table, std::uint16_t position);

// The stack is the program body's own: pushing a sixth entry or taking one
// from an empty stack is a fault of the calling code and throws
// std::logic_error before anything is allocated, as a constant position
// outside the table throws std::out_of_range.
//
// Five 16-bit entries and a top index: bit 15 clear, a temporary owning its
// handle (0: empty); bit 15 set, a reference to the value a variable held.
struct StringStack {
  static constexpr std::uint16_t referenceBit = 0x8000;
  static constexpr std::size_t capacity = 5;
  std::array<std::uint16_t, capacity> entries{};
  std::uint16_t top = 0;  // number of entries in use
};

class StringValues {
 public:
  StringValues(StringStore& store, StringConstantTable constants)
      : store_(store), constants_(constants) {}

  void loadConstant(std::uint16_t position);
  void loadVariable(StringHandle handle);
  void assignString(StringHandle& variable);
  StringOrder compareStrings();
  void makeTemporary(const std::uint8_t* bytes, std::uint16_t length);
  StringBytes topString();
  void popString();
  // The top value handed to `write`, then popped. Writing never touches the
  // stack, so the one check before the resolve holds for the pop as well.
  template <typename Write>
  void writeTop(Write&& write);

  // The program body's frame is built with an empty stack.
  void resetStack() { stack_ = {}; }
  const StringStack& stack() const { return stack_; }
  StringConstantTable constants() const { return constants_; }

 private:
  // A new temporary holding a copy of `length` bytes.
  void pushCopy(const std::uint8_t* bytes, std::uint16_t length);
  // The entry `depth` below the top (0: the top itself).
  std::uint16_t peek(std::uint16_t depth) const;
  // One past the top entry: the operands are counted back from it.
  const std::uint16_t* pastTop() const { return stack_.entries.data() + stack_.top; }
  void drop(std::uint16_t count) { stack_.top = static_cast<std::uint16_t>(stack_.top - count); }
  void releaseIfTemporary(std::uint16_t entry);
  // popString once the top entry, `entry`, has been read.
  void popEntry(std::uint16_t entry) {
    drop(1);
    releaseIfTemporary(entry);
  }
  // assignString of a reference: the copy, apart from the common case of a
  // temporary handing its handle over.
  [[gnu::noinline]] void assignCopy(StringHandle& variable, std::uint16_t reference);
  // compareStrings' operands, the second and then the first, resolved and
  // compared.
  [[gnu::noinline]] StringOrder compareResolved();
  // The top dropped and `value` put in the variable's place; the value it
  // held goes back to the store.
  void replaceValue(StringHandle& variable, StringHandle value);

  StringStore& store_;
  StringConstantTable constants_;
  StringStack stack_;
};

template <typename Write>
void StringValues::writeTop(Write&& write) {
  const std::uint16_t entry = peek(0);
  write(store_.resolveString(entry));
  popEntry(entry);
}

}  // namespace daycount
