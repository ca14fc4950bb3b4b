#include <gtest/gtest.h>

#include "platform/codePage437.h"

namespace daycount::platform {
namespace {

TEST(CodePage437, GlyphAnchors) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0, U' ', " "},   {1, U'☺', "☺"},   {9, U'○', "○"},   {10, U'◙', "◙"},
      {13, U'♪', "♪"},  {27, U'←', "←"},  {32, U' ', " "},  {65, U'A', "A"},
      {127, U'⌂', "⌂"}, {128, U'Ç', "Ç"}, {155, U'¢', "¢"}, {176, U'░', "░"},
      {201, U'╔', "╔"}, {224, U'α', "α"}, {254, U'■', "■"}, {255, U' ', " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphCharacter(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(glyphUtf8(c.byte), c.utf8) << int(c.byte);
  }
}

TEST(CodePage437, NoGlyphCarriesAControlByte) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view utf8 = glyphUtf8(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(utf8.empty()) << b;
    for (const char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << b;
    }
  }
}

TEST(CodePage437, ReverseLookupInvertsTheUpperHalf) {
  for (int b = 128; b < 255; ++b) {
    EXPECT_EQ(codePage437Byte(glyphCharacter(static_cast<std::uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(codePage437Byte(U'\u00A0'), 255);
  // The lower half, its pictographs included, is not typed as a character.
  for (const char32_t c : {U'A', U' ', U'☺', U'♪', U'⌂', U'€', U'\u0080'}) {
    EXPECT_EQ(codePage437Byte(c), std::nullopt) << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace daycount::platform
