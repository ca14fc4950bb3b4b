/*
 * Turns cell bytes into Unicode glyphs and typed characters back into bytes. One hand-written
 * chart of 256 characters feeds two tables built at compile time: the UTF-8 form of each byte's
 * glyph, and the upper half sorted by character for a binary search. Static assertions check the
 * chart against the rules in cells.h, so an edit that breaks them stops the build. Rows are
 * converted by copying their leading plain glyphs as they are, then taking the remaining cells
 * from the UTF-8 table.
 */
#include "platform/codePage437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cellScan.h"

namespace daycount::platform {

namespace {

// The glyph of every byte, in the order of the code page's chart.
// clang-format off
constexpr std::array<char32_t, 256> glyphTable = {
    // 00h: blank, then the pictographs
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 10h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h to 7Eh: ASCII; 7Fh: the house
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 80h: accented letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0h: box drawing and blocks
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h: Greek letters and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0h; FFh, the no-break space, shows as a blank
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};
// clang-format on

constexpr char32_t noBreakSpace = 0x00A0;

// Bytes past `length` are zero but always present, so a caller may copy all three without testing
// the length.
struct Utf8Glyph {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
};

// Every glyph lies in the Basic Multilingual Plane: at most three bytes.
constexpr Utf8Glyph encode(char32_t c) {
  Utf8Glyph g;
  if (c < 0x80) {
    g.bytes = {static_cast<char>(c), 0, 0};
    g.length = 1;
  } else if (c < 0x800) {
    // U+00E9 gives C3h (C0h with the top bits, 3) and A9h (80h with the low six bits, 29h).
    g.bytes = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F)), 0};
    g.length = 2;
  } else {
    // U+2502 gives E2h, 94h, 82h: its top four bits, then two groups of six.
    g.bytes = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    g.length = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> utf8Table = [] {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = encode(glyphTable[b]);
  return table;
}();

static_assert(std::all_of(glyphTable.begin(), glyphTable.end(),
                          [](char32_t c) { return c >= 0x20 && c < 0x10000 && c != 0x7F; }),
              "every glyph is a printable character of at most three UTF-8 bytes");

static_assert(
    [] {
      for (std::size_t b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (glyphTable[byte] != glyphTable[glyphByte(byte)]) return false;
        // The test above would still pass if some other byte showed as a blank without glyphByte
        // joining it; this one rules that out.
        if ((glyphTable[byte] == blankCharacter) != (glyphByte(byte) == blankCharacter))
          return false;
      }
      return true;
    }(),
    "glyphByte joins exactly the bytes that share a glyph");

// The upper half of the code page sorted by character, for the reverse lookup.
using ReverseEntry = std::pair<char32_t, std::uint8_t>;
constexpr std::array<ReverseEntry, 128> reverseTable = [] {
  std::array<ReverseEntry, 128> table{};
  for (std::size_t b = 128; b < 256; ++b) {
    // Byte 255 shows as U+0020 but is read as U+00A0. With the chart's value here, a lookup of an
    // ordinary space would find 255 and the no-break space would find nothing.
    table[b - 128] = {b == 255 ? noBreakSpace : glyphTable[b], static_cast<std::uint8_t>(b)};
  }
  std::sort(table.begin(), table.end());
  return table;
}();

// Sorting puts equal characters side by side, so comparing neighbours is enough. With a duplicate,
// the lookup could return only the lower of the two bytes.
static_assert(std::adjacent_find(reverseTable.begin(), reverseTable.end(),
                                 [](const ReverseEntry& a, const ReverseEntry& b) {
                                   return a.first == b.first;
                                 }) == reverseTable.end(),
              "no character stands at two places of the upper half");

}  // namespace

char32_t glyphCharacter(std::uint8_t byte) { return glyphTable[byte]; }

// The view points into the static table, so it stays valid, but it is not null-terminated: a
// three-byte glyph fills its array.
std::string_view glyphUtf8(std::uint8_t byte) {
  const Utf8Glyph& g = utf8Table[byte];
  return {g.bytes.data(), g.length};
}

char* glyphsOfCells(const std::uint8_t* cells, std::size_t count, char* out) {
  return glyphsOfCellsAfterPlain(cells, count, copyPlainGlyphs(cells, count, out), out);
}

char* glyphsOfCellsAfterPlain(const std::uint8_t* cells, std::size_t count, std::size_t plain,
                              char* out) {
  // A plain glyph is one byte of UTF-8, so `plain` cells take exactly `plain` bytes. `plain` must
  // not exceed `count`.
  out += plain;
  // Before cell i at most 3 x i bytes are written, so storing three more stays within the 3 x
  // count bytes of room. Bytes after the returned end may have been overwritten.
  for (std::size_t i = plain; i < count; ++i) {
    const Utf8Glyph& g = utf8Table[cells[2 * i]];
    // Three bytes always, the pointer moved by the glyph's own length.
    out[0] = g.bytes[0];
    out[1] = g.bytes[1];
    out[2] = g.bytes[2];
    out += g.length;
  }
  return out;
}

std::optional<std::uint8_t> codePage437Byte(char32_t character) {
  // Paired with byte 0, the key sorts before an entry of the same character, whose byte is at
  // least 128. U+00E9 thus lands on its entry and gives 82h.
  const auto at =
      std::lower_bound(reverseTable.begin(), reverseTable.end(), ReverseEntry{character, 0});
  // U+0041 lands on the first entry, U+00A0, and fails the comparison; U+263A lies beyond the last
  // entry, so the end must be tested before `at` is read.
  if (at == reverseTable.end() || at->first != character) return std::nullopt;
  return at->second;
}

}  // namespace daycount::platform
