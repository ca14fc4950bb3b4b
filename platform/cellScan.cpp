#include "platform/cellScan.h"

#include <bit>

#include "platform/fastPaths.h"
#include "platform/textGrid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace daycount::platform {

namespace {

#if defined(__SSE2__)
// The helpers below are left unused where the build leaves the fast paths out.

// The character bytes of sixteen cells, packed together, the attribute bytes
// dropped.
[[maybe_unused]] __m128i charactersOfSixteen(const std::uint8_t* cells) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16));
  return _mm_packus_epi16(_mm_and_si128(first, lowBytes), _mm_and_si128(second, lowBytes));
}

// Of sixteen packed characters, those that are not blank, one bit each.
[[maybe_unused]] unsigned shownOf(__m128i characters) {
  const __m128i tested = _mm_and_si128(characters, _mm_set1_epi8(blankTestBits));
  const auto blank =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tested, _mm_setzero_si128())));
  return ~blank & 0xFFFFu;
}

// Of sixteen packed characters, those that are not plain glyphs, as each
// byte's high bit: less 20h a plain glyph is 0 to 5Eh, and 21h more (added
// without wrapping) stays below 80h; every other byte reaches 80h. And the
// plain glyphs, one bit each.
[[maybe_unused]] __m128i notPlainBits(__m128i characters) {
  constexpr int lift = 0x80 - (lastPlainGlyph - blankCharacter + 1);
  const __m128i lessBlank = _mm_sub_epi8(characters, _mm_set1_epi8(blankCharacter));
  return _mm_adds_epu8(lessBlank, _mm_set1_epi8(lift));
}

[[maybe_unused]] unsigned plainOf(__m128i characters) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(notPlainBits(characters))) & 0xFFFFu;
}

// Whether the `count` cells from `cells` (whole groups of eight) are all
// blank: their bytes OR'd together, the attributes and the bits a blank
// leaves clear masked off, leave nothing.
template <std::size_t count>
bool blankCells(const std::uint8_t* cells) {
  static_assert(count % 8 == 0 && count >= 8);
  __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  for (std::size_t part = 1; part < count / 8; ++part) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16 * part)));
  }
  any = _mm_and_si128(any, _mm_set1_epi16(blankTestBits));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The first cell of group `group` of a row of `count` cells: the row's last
// group overlaps the one before it where the count is not a multiple of 16.
template <std::size_t count>
constexpr std::size_t groupStart(std::size_t group) {
  return group * 16 < count - 16 ? group * 16 : count - 16;
}

// The line's end and plain glyphs from the first `groups` groups taken, the
// cells after them blank.
template <std::size_t count, std::size_t groups>
LineScan lineOfGroups(const __m128i* characters, __m128i notPlainAny) {
  LineScan line;
  for (std::size_t group = groups; group-- > 0;) {
    if (const unsigned shown = shownOf(characters[group])) {
      line.shown = groupStart<count>(group) + static_cast<std::size_t>(std::bit_width(shown));
      break;
    }
  }
  line.plain = line.shown;
  if (_mm_movemask_epi8(notPlainAny) == 0) return line;
  for (std::size_t group = 0; group < groups; ++group) {
    if (const unsigned plain = plainOf(characters[group]); plain != 0xFFFFu) {
      const std::size_t end = groupStart<count>(group) + std::countr_one(plain);
      if (end < line.plain) line.plain = end;
      break;
    }
  }
  return line;
}

// A whole row, forward, sixteen cells a time: each group's characters stored
// and kept, whether any is not a plain glyph gathered as a byte's high bit;
// the line's end and its plain glyphs found from the groups kept. A row whose
// first 16 cells are blank is tested blank as a whole first, and a wide row's
// last 32 cells, where most rows have nothing, are tested blank together
// before they are taken.
template <std::size_t count>
LineScan scanRowBySixteen(const std::uint8_t* cells, char* out) {
  static_assert(count % 8 == 0 && count >= 32);
  constexpr std::size_t groups = (count + 15) / 16;
  constexpr std::size_t headCells = count > 48 ? 48 : count;
  constexpr std::size_t headGroups = (headCells + 15) / 16;
  static_assert(groups == headGroups || (groups == headGroups + 2 && count - headCells == 32));
  __m128i characters[groups];
  __m128i notPlainAny = _mm_setzero_si128();
  const auto take = [&](std::size_t group) {
    characters[group] = charactersOfSixteen(cells + 2 * groupStart<count>(group));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + groupStart<count>(group)), characters[group]);
    notPlainAny = _mm_or_si128(notPlainAny, notPlainBits(characters[group]));
  };
  take(0);
  if (shownOf(characters[0]) == 0 && blankCells<count - 16>(cells + 2 * 16)) return {};
  for (std::size_t group = 1; group < headGroups; ++group) take(group);
  if (groups == headGroups || blankCells<32>(cells + 2 * headCells)) {
    return lineOfGroups<count, headGroups>(characters, notPlainAny);
  }
  for (std::size_t group = headGroups; group < groups; ++group) take(group);
  return lineOfGroups<count, groups>(characters, notPlainAny);
}

#endif

}  // namespace

LineScan scanLine(const std::uint8_t* cells, std::size_t count, char* out) {
#if defined(__SSE2__)
  if constexpr (fastPaths) {
    if (count == wideColumns) return scanRowBySixteen<wideColumns>(cells, out);
    if (count == narrowColumns) return scanRowBySixteen<narrowColumns>(cells, out);
  }
#endif
  return lineOfCells(cells, count, out);
}

}  // namespace daycount::platform
