#include <gtest/gtest.h>

#include "platform/codePage437.h"

#include <random>
#include <string>
#include <vector>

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

// A row of cells as the transcript writes it: each character byte's glyph in
// turn, the attribute bytes between them ignored; rows of plain text, of
// every byte, and plain runs broken off at every place.
TEST(CodePage437, CellsBecomeTheirGlyphsInTurn) {
  std::mt19937 random(437);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int length = 0; length <= 80; ++length) {
    std::vector<std::uint8_t> plain(length), any(length), broken(length);
    for (int i = 0; i < length; ++i) {
      plain[i] = static_cast<std::uint8_t>(0x20 + random() % 0x5F);
      any[i] = static_cast<std::uint8_t>(random());
      broken[i] = i == length - 1 - static_cast<int>(random() % 20) ? 0x7F : plain[i];
    }
    rows.insert(rows.end(), {plain, any, broken});
  }
  rows.push_back(std::vector<std::uint8_t>(80, 0));
  rows.push_back(std::vector<std::uint8_t>(80, 0x1F));
  rows.push_back(std::vector<std::uint8_t>(80, 0xFF));
  for (const auto& row : rows) {
    std::vector<std::uint8_t> cells;
    std::string expected;
    for (const std::uint8_t byte : row) {
      cells.insert(cells.end(), {byte, static_cast<std::uint8_t>(random())});
      expected += glyphUtf8(byte);
    }
    std::string out(3 * row.size() + 1, '\0');
    const char* end = glyphsOfCells(cells.data(), row.size(), out.data());
    EXPECT_EQ(std::string(static_cast<const char*>(out.data()), end), expected) << row.size();
  }
}

}  // namespace
}  // namespace daycount::platform
