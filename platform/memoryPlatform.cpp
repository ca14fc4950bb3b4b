/*
 * Feeds scripted keys from a queue and gives screen rows back as text. Typing appends at the back
 * and readKey takes from the front; an empty queue answers nullopt at once instead of waiting.
 */
#include "platform/memoryPlatform.h"

namespace daycount::platform {

std::optional<Key> MemoryPlatform::readKey() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryPlatform::typeText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Each byte counts by itself, so "\r\n" types Enter twice.
    if (byte == '\r' || byte == '\n') {
      pushKey({13, 0x1C});
    } else if (byte == '\b') {
      pushKey({8, 0x0E});
    } else {
      pushKey({byte, 0});
    }
  }
}

void MemoryPlatform::typeLine(std::string_view line) {
  typeText(line);
  pushKey({13, 0x1C});
}

std::string MemoryPlatform::rowText(int row) const {
  std::string text;
  const int length = rowLength(row);
  // Columns count from 1, so the length is itself the last column read.
  for (int column = 1; column <= length; ++column) {
    text.push_back(static_cast<char>(cellCharacter(row, column)));
  }
  return text;
}

}  // namespace daycount::platform
