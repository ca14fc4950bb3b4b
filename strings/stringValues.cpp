#include "strings/stringValues.h"

#include <algorithm>
#include <stdexcept>

#include "platform/fastPaths.h"
#include "strings/storeMemory.h"

namespace daycount {

namespace {
bool isReference(std::uint16_t entry) { return (entry & StringStack::referenceBit) != 0; }

StringOrder compareBytes(const StringBytes& first, const StringBytes& second) {
  const std::uint16_t common = std::min(first.length, second.length);
  for (std::uint16_t i = 0; i < common; ++i) {
    if (first.bytes[i] != second.bytes[i]) {
      return first.bytes[i] < second.bytes[i] ? StringOrder::less : StringOrder::greater;
    }
  }
  if (first.length == second.length) return StringOrder::equal;
  return first.length < second.length ? StringOrder::less : StringOrder::greater;
}

[[noreturn]] void refuseConstant(const char* why) { throw std::out_of_range(why); }
}  // namespace

std::uint16_t StringValues::peek(std::uint16_t depth) const {
  if (depth >= stack_.top) throw std::logic_error("StringStack has too few entries");
  return pastTop()[-1 - depth];
}

void StringValues::releaseIfTemporary(std::uint16_t entry) {
  if (!isReference(entry) && entry != 0) store_.releaseString(entry);
}

void StringValues::pushCopy(const std::uint8_t* bytes, std::uint16_t length) {
  if (stack_.top == StringStack::capacity) throw std::logic_error("StringStack is full");
  const StringHandle handle = store_.allocateCopy(bytes, length);
  stack_.entries[stack_.top++] = handle;
}

std::span<const std::uint8_t> constantText(StringConstantTable table, std::uint16_t position) {
  const std::size_t start = std::size_t{position} + 2;
  if (start > table.size()) refuseConstant("no constant at this position");
  // The length field is a word of the store's own format.
  const std::size_t length = loadWord(table.data() + position);
  if (start + length > table.size()) refuseConstant("constant runs past the table");
  return {table.data() + start, length};
}

void StringValues::loadConstant(std::uint16_t position) {
  const std::span<const std::uint8_t> text = constantText(constants_, position);
  pushCopy(text.data(), static_cast<std::uint16_t>(text.size()));
}

void StringValues::loadVariable(StringHandle handle) {
  if (stack_.top == StringStack::capacity) throw std::logic_error("StringStack is full");
  stack_.entries[stack_.top++] = static_cast<std::uint16_t>(handle | StringStack::referenceBit);
}

void StringValues::makeTemporary(const std::uint8_t* bytes, std::uint16_t length) {
  pushCopy(bytes, length);
}

void StringValues::assignString(StringHandle& variable) {
  const std::uint16_t entry = peek(0);
  if (isReference(entry)) {
    assignCopy(variable, entry);
    return;
  }
  replaceValue(variable, entry);  // a temporary hands its handle over
}

void StringValues::assignCopy(StringHandle& variable, std::uint16_t reference) {
  // Resolved before the copy is allocated; stored values never move.
  const StringBytes source = store_.resolveString(reference);
  replaceValue(variable, store_.allocateCopy(source.bytes, source.length));
}

void StringValues::replaceValue(StringHandle& variable, StringHandle value) {
  drop(1);
  const StringHandle previous = variable;
  variable = value;
  store_.releaseString(previous);
}

StringOrder StringValues::compareStrings() {
  // One check proves both operands are there: peek(1) throws unless it is.
  // The store never touches the stack, so the operands are read from it again
  // for the releases.
  peek(1);
  StringOrder order;
  if constexpr (fastPaths) {
    // Nearly always both lie in the first table and arena, where
    // resolveInFirst answers (the second operand first); else both are
    // resolved again from the start.
    StringBytes second;
    StringBytes first;
    order =
        store_.resolveInFirst(pastTop()[-1], second) && store_.resolveInFirst(pastTop()[-2], first)
            ? compareBytes(first, second)
            : compareResolved();
  } else {
    order = compareResolved();
  }
  drop(2);
  releaseIfTemporary(stack_.entries[stack_.top + 1u]);  // the second operand
  releaseIfTemporary(stack_.entries[stack_.top]);
  return order;
}

StringOrder StringValues::compareResolved() {
  const StringBytes second = store_.resolveString(pastTop()[-1]);
  const StringBytes first = store_.resolveString(pastTop()[-2]);
  return compareBytes(first, second);
}

StringBytes StringValues::topString() { return store_.resolveString(peek(0)); }

void StringValues::popString() { popEntry(peek(0)); }

}  // namespace daycount
