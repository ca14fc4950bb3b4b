/*
 * Hands out scripted keys in the order they were pushed and reads page rows back as text.
 */
#include "platform/memoryPlatform.h"

#include "platform/biosKeys.h"

namespace daycount::platform {

std::optional<Key> MemoryPlatform::readKey() {
  // An empty queue answers at once with nullopt instead of waiting.
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryPlatform::typeText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\r' || byte == '\n') {
      // Each of the two is an Enter, so CR LF types it twice.
      pushKey(enterKey);
    } else if (byte == '\b') {
      pushKey(backspaceKey);
    } else {
      pushKey({byte, 0});
    }
  }
}

void MemoryPlatform::typeLine(std::string_view line) {
  typeText(line);
  pushKey(enterKey);
}

std::string MemoryPlatform::rowText(int row) const {
  std::string text;
  const int length = rowLength(row);
  for (int column = 1; column <= length; ++column) {
    text.push_back(static_cast<char>(cellCharacter(row, column)));
  }
  return text;
}

}  // namespace daycount::platform
