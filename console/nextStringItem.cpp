// nextStringItem: the next item of the answer as a temporary string on the
// StringStack. A quoted item runs to the next double quote (commas belong to
// it); an unquoted one runs to the next comma and keeps its trailing blanks.
#include <algorithm>

#include "console/answerConversion.h"
#include "strings/stringValues.h"

namespace daycount {

namespace {

constexpr std::uint8_t quote = '"';

}  // namespace

void AnswerConversion::nextStringItem() {
  skipBlanks();
  const std::uint8_t* rest = answer_.bytes.data() + answer_.readPosition;
  const std::uint8_t* const end = rest + answer_.remaining;
  const std::uint8_t* item = rest;
  std::uint16_t length = 0;
  if (rest != end && *rest == quote) {
    item = rest + 1;
    const std::uint8_t* const closing = std::find(item, end, quote);
    length = static_cast<std::uint16_t>(closing - item);
    advance(static_cast<std::uint16_t>(closing - rest));
    if (closing != end) {
      advance(1);
      skipBlanks();
    }
  } else {
    length = static_cast<std::uint16_t>(std::find(rest, end, ',') - rest);
    advance(length);
  }
  skipComma();
  strings_.makeTemporary(item, length);
}

}  // namespace daycount
