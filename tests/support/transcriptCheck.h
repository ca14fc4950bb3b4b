// What may reach standard output in pipe mode: UTF-8 text whose only control
// code is the line end. No C0 byte but "\n", no DEL, no C1 character (U+0080
// to U+009F), so no escape sequence of any kind; and no line longer than the
// grid is wide. Shared by the hostile-input tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace daycount::fuzzing {

// An empty text when `transcript` is clean, else the first fault and where.
inline std::string checkTranscript(std::string_view transcript, int columns = 80) {
  const auto at = [](std::size_t offset) { return " at byte " + std::to_string(offset); };
  int lineGlyphs = 0;
  for (std::size_t i = 0; i < transcript.size();) {
    const auto lead = static_cast<std::uint8_t>(transcript[i]);
    if (lead == '\n') {
      lineGlyphs = 0;
      ++i;
      continue;
    }
    if (lead < 0x20 || lead == 0x7F) return "control byte " + std::to_string(lead) + at(i);
    std::size_t length = 1;
    char32_t character = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
      } else {
        return "invalid UTF-8 lead byte" + at(i);
      }
      if (i + length > transcript.size()) return "UTF-8 character cut off" + at(i);
      character = lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(transcript[i + k]);
        if ((next & 0xC0) != 0x80) return "invalid UTF-8 continuation" + at(i + k);
        character = character << 6 | (next & 0x3F);
      }
      const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      if (character < smallest || character > 0x10FFFF ||
          (character >= 0xD800 && character <= 0xDFFF)) {
        return "invalid UTF-8 character" + at(i);
      }
      if (character <= 0x9F) return "C1 control character" + at(i);
    }
    if (++lineGlyphs > columns) return "line longer than the grid" + at(i);
    i += length;
  }
  return {};
}

}  // namespace daycount::fuzzing
