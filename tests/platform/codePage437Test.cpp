#include <gtest/gtest.h>

#include "platform/codePage437.h"

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif __has_include(<iconv.h>)
#include <iconv.h>
#endif

#include "platform/keyDecoder.h"

namespace daycount::platform {
namespace {

#if defined(_WIN32)
// The system's own character conversions (MultiByteToWideChar with code page
// 437 and UTF-8, WideCharToMultiByte to UTF-8), sources that share nothing
// with the program's table; nothing where the system cannot convert.
std::optional<std::string> utf8OfUtf16(const std::wstring& utf16) {
  std::string out(16, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                                    static_cast<int>(utf16.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::wstring> utf16Of(UINT codePage, std::string_view bytes) {
  std::wstring out(8, L'\0');
  const int n =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size()));
  if (n <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> utf8OfCodePage437(std::uint8_t byte) {
  const char in = static_cast<char>(byte);
  const auto utf16 = utf16Of(437, std::string_view(&in, 1));
  if (!utf16) return std::nullopt;
  return utf8OfUtf16(*utf16);
}

std::optional<std::string> utf8OfCharacter(char32_t c) {
  if (c >= 0x10000) {
    const char32_t v = c - 0x10000;
    return utf8OfUtf16(
        {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))});
  }
  return utf8OfUtf16(std::wstring(1, static_cast<wchar_t>(c)));
}

std::optional<char32_t> characterOfUtf8(const std::string& utf8) {
  const auto utf16 = utf16Of(CP_UTF8, utf8);
  if (!utf16 || utf16->size() != 1) return std::nullopt;
  return static_cast<char32_t>((*utf16)[0]);
}

constexpr const char* systemConversionMissing = "the system has no code page 437 conversion";
#else
// The system's own character conversion (iconv), a source that shares
// nothing with the program's table: `bytes` from one encoding to another, or
// nothing where the system cannot convert them.
std::optional<std::string> systemConversion(const char* to, const char* from,
                                            std::string_view bytes) {
#if __has_include(<iconv.h>)
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes), out(16, '\0');
  char* inNext = in.data();
  char* outNext = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const std::size_t done = iconv(converter, &inNext, &inLeft, &outNext, &outLeft);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
#else
  (void)to, (void)from, (void)bytes;
  return std::nullopt;
#endif
}

std::optional<std::string> utf8OfCodePage437(std::uint8_t byte) {
  return systemConversion("UTF-8", "CP437", std::string(1, static_cast<char>(byte)));
}

std::optional<std::string> utf8OfCharacter(char32_t c) {
  const char bytes[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                         static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24)};
  return systemConversion("UTF-8", "UTF-32LE", std::string_view(bytes, 4));
}

std::optional<char32_t> characterOfUtf8(const std::string& utf8) {
  const auto utf32 = systemConversion("UTF-32LE", "UTF-8", utf8);
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  char32_t c = 0;
  for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<unsigned char>((*utf32)[i]);
  return c;
}

constexpr const char* systemConversionMissing = "the system's iconv has no CP437 conversion";
#endif

// The pictographs of bytes 1 to 31, in order, and of 127, from the code
// page's published chart.
constexpr char32_t chartPictographs[] = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t chartHouse = 0x2302;

// Bytes 0 to 127 as the chart has them: the pictographs, ASCII from 33 to
// 126, and 0 and 32 shown as a blank.
char32_t chartGlyph(int byte) {
  if (byte >= 1 && byte <= 31) return chartPictographs[byte - 1];
  if (byte == 127) return chartHouse;
  if (byte == 0) return U' ';
  return static_cast<char32_t>(byte);
}

TEST(CodePage437, LowerHalfIsThePublishedChart) {
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(glyphCharacter(static_cast<std::uint8_t>(b)), chartGlyph(b)) << b;
    // A pictograph is a glyph to show, not a key.
    if (b < 32 || b == 127) {
      EXPECT_EQ(codePage437Byte(chartGlyph(b)), std::nullopt) << b;
    }
  }
  if (!utf8OfCharacter(U'A')) GTEST_SKIP() << "the system cannot convert characters to UTF-8";
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(glyphUtf8(static_cast<std::uint8_t>(b)), utf8OfCharacter(chartGlyph(b))) << b;
  }
}

// Bytes 128 to 254 show what the system's conversion from code page 437
// gives; 255, the no-break space, shows as a blank.
TEST(CodePage437, UpperHalfIsTheSystemsConversion) {
  if (!utf8OfCodePage437(0x80)) GTEST_SKIP() << systemConversionMissing;
  for (int b = 128; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const auto utf8 = utf8OfCodePage437(byte);
    ASSERT_TRUE(utf8) << b;
    const auto character = characterOfUtf8(*utf8);
    ASSERT_TRUE(character) << b;
    if (b == 255) {
      EXPECT_EQ(*character, U'\u00A0');
      EXPECT_EQ(glyphCharacter(byte), U' ');
      EXPECT_EQ(glyphUtf8(byte), " ");
    } else {
      EXPECT_EQ(glyphCharacter(byte), *character) << b;
      EXPECT_EQ(glyphUtf8(byte), *utf8) << b;
    }
  }
}

// A typed character becomes the byte whose character the system's
// conversion gives, 255 for the no-break space included, and no other
// character becomes a byte at all.
TEST(CodePage437, TypedCharactersAreTheSystemsConversionReversed) {
  if (!utf8OfCodePage437(0x80)) GTEST_SKIP() << systemConversionMissing;
  std::map<char32_t, std::uint8_t> systemBytes;
  for (int b = 128; b < 256; ++b) {
    const auto utf8 = utf8OfCodePage437(static_cast<std::uint8_t>(b));
    ASSERT_TRUE(utf8) << b;
    const auto character = characterOfUtf8(*utf8);
    ASSERT_TRUE(character) << b;
    systemBytes[*character] = static_cast<std::uint8_t>(b);
    // As a terminal or a pipe delivers it: the character's UTF-8 bytes.
    for (const KeyInput input : {KeyInput::terminal, KeyInput::pipe}) {
      KeyDecoder decoder(input);
      for (const char c : *utf8) decoder.feed(static_cast<std::uint8_t>(c));
      EXPECT_EQ(decoder.takeKey(), (Key{static_cast<std::uint8_t>(b), 0})) << b;
      EXPECT_EQ(decoder.takeKey(), std::nullopt) << b;
    }
  }
  ASSERT_EQ(systemBytes.size(), 128u);
  for (char32_t c = 0; c < 0x10000; ++c) {
    const auto known = systemBytes.find(c);
    const std::optional<std::uint8_t> expected =
        known == systemBytes.end() ? std::nullopt : std::optional<std::uint8_t>(known->second);
    ASSERT_EQ(codePage437Byte(c), expected) << std::hex << static_cast<std::uint32_t>(c);
  }
}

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
