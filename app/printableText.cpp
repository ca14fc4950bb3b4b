/*
 * Copies printable ASCII unchanged and turns every other byte into a four-character hexadecimal
 * escape.
 */
#include "app/printableText.h"

namespace daycount {

void appendPrintable(std::string& text, std::string_view bytes) {
  constexpr char hexDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside hexDigits;
    // unsigned, it gives E, then 9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E) {
      text += c;
    } else {
      text += "\\x";
      text += hexDigits[byte >> 4];
      text += hexDigits[byte & 0xF];
    }
  }
}

std::string printable(std::string_view bytes) {
  std::string text;
  appendPrintable(text, bytes);
  return text;
}

std::string quotedPrintable(std::string_view bytes) {
  std::string text = "'";
  appendPrintable(text, bytes);
  text += '\'';
  return text;
}

}  // namespace daycount
