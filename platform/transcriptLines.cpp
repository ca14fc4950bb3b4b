#include "platform/transcriptLines.h"

#include <array>
#include <bit>

#include "platform/codePage437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace daycount::platform {

namespace {

#if defined(__SSE2__)
// Eight cells of the display page: every 8-cell group of its rows starts on
// the page's row boundary, so the load is aligned and may be folded into the
// operation that takes it.
static_assert(pageRowAlignment % 16 == 0, "an 8-cell group of a row is on a 16-byte boundary");
inline __m128i loadCells(const std::uint8_t* cells) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(cells));
}

// Sixteen cells from `cells`: their character bytes, packed, stored at `out`
// as they are (a plain glyph is its own UTF-8) and returned less 20h, so that
// a plain glyph (20h to 7Eh) is 0 to 5Eh and the blank of 32 is 0.
inline __m128i storeCharacters(const std::uint8_t* cells, char* out) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i first = loadCells(cells);
  const __m128i second = loadCells(cells + 16);
  const __m128i characters =
      _mm_packus_epi16(_mm_and_si128(first, lowBytes), _mm_and_si128(second, lowBytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), characters);
  return _mm_sub_epi8(characters, _mm_set1_epi8(0x20));
}

// The cells of a group (as storeCharacters returns it) that are not the blank of 32.
inline unsigned notBlank(__m128i lessBlank) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lessBlank, _mm_setzero_si128()))) &
         0xFFFFu;
}

// Whether the `count` cells from `cells` (a whole number of 8-cell groups)
// are all blank (32 or 0): their bytes OR'd together, the attributes and bit 5
// masked off, leave nothing.
template <int count>
bool blankCells(const std::uint8_t* cells) {
  static_assert(count % 8 == 0 && count >= 8);
  __m128i any = loadCells(cells);
  for (int part = 1; part < count / 8; ++part)
    any = _mm_or_si128(any, loadCells(cells + 16 * part));
  any = _mm_and_si128(any, _mm_set1_epi16(0x00DF));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The first cell of a row's 16-cell group: the 40-column row's last group
// overlaps the one before it.
template <int columns>
constexpr int groupStart(int group) {
  return group * 16 < columns - 16 ? group * 16 : columns - 16;
}

// The line's length from the blank masks of a row's first `groups` groups,
// the last group first, when the cells after them are blank.
template <int columns, int groups>
int lengthOfGroups(const __m128i* lessBlank) {
  for (int group = groups - 1; group >= 0; --group) {
    if (const unsigned shown = notBlank(lessBlank[group])) {
      return groupStart<columns>(group) + std::bit_width(shown);
    }
  }
  return 0;
}

// A row whose cells are plain glyphs up to its trailing blanks: the usual
// row. One forward pass stores the characters of its 16-cell groups and keeps
// the highest byte less 20h; the line's end comes from the groups' blank
// masks. Most rows of 80 end before cell 49, so their last 32 cells are
// first tested blank together and then not stored. nullptr, and bytes
// written past `out` that mean nothing, when the row has another byte before
// its tail (or, in a tail that is not blank, anywhere).
template <int columns>
char* writePlainRow(const std::uint8_t* cells, char* out) {
  static_assert(columns % 8 == 0 && columns >= 16);
  constexpr int groups = (columns + 15) / 16;
  constexpr int headCells = columns > 48 ? 48 : columns;
  constexpr int headGroups = (headCells + 15) / 16;
  static_assert(groups == headGroups || (groups == headGroups + 2 && columns - headCells == 32));
  __m128i lessBlank[groups];
  __m128i highest = _mm_setzero_si128();
  const auto store = [&](int group) {
    lessBlank[group] =
        storeCharacters(cells + 2 * groupStart<columns>(group), out + groupStart<columns>(group));
    highest = _mm_max_epu8(highest, lessBlank[group]);
  };
  // Up to 5Eh stays below 80h; anything higher reaches it.
  const auto plain = [&] {
    return _mm_movemask_epi8(_mm_adds_epu8(highest, _mm_set1_epi8(0x21))) == 0;
  };
  store(0);
  // A blank row (several a page in this program) is known once its first
  // group is all blanks of 32 and the cells after it test blank together.
  if (notBlank(lessBlank[0]) == 0 && blankCells<columns - 16>(cells + 2 * 16)) {
    out[0] = '\n';
    return out + 1;
  }
  for (int group = 1; group < headGroups; ++group) store(group);
  int length = 0;
  if (groups == headGroups || blankCells<32>(cells + 2 * headCells)) {
    if (!plain()) return nullptr;
    length = lengthOfGroups<columns, headGroups>(lessBlank);
  } else {
    for (int group = headGroups; group < groups; ++group) store(group);
    if (!plain()) return nullptr;
    length = lengthOfGroups<columns, groups>(lessBlank);
  }
  out[length] = '\n';
  return out + length + 1;
}
#endif

// Any row: its length, then each cell's glyph. Out of line: it is rare, and
// the pipe host's scroll, which inlines everything it calls, stays small.
[[gnu::noinline]] char* writeAnyRow(const PcMachine& machine, int row, const std::uint8_t* cells,
                                    char* out) {
  const auto length = static_cast<std::size_t>(machine.rowLength(row));
  char* end = glyphsOfCells(cells, length, out);
  *end++ = '\n';
  return end;
}

}  // namespace

char* writePlainTranscriptRow(const PcMachine& machine, int row, char* out) {
#if defined(__SSE2__)
  const std::uint8_t* cells = machine.displayPage().data() + 2u * (row - 1) * machine.columns();
  return machine.columns() == columnsOfMode(3) ? writePlainRow<columnsOfMode(3)>(cells, out)
                                               : writePlainRow<columnsOfMode(0)>(cells, out);
#else
  (void)machine;
  (void)row;
  (void)out;
  return nullptr;
#endif
}

char* writeTranscriptRow(const PcMachine& machine, int row, char* out) {
  if (char* end = writePlainTranscriptRow(machine, row, out)) return end;
  const std::uint8_t* cells = machine.displayPage().data() + 2u * (row - 1) * machine.columns();
  return writeAnyRow(machine, row, cells, out);
}

void appendTranscriptRow(const PcMachine& machine, int row, std::string& into) {
  std::array<char, transcriptLineBytes> line;
  const char* end = writeTranscriptRow(machine, row, line.data());
  into.append(line.data(), static_cast<std::size_t>(end - line.data()));
}

void appendFinalScreen(const PcMachine& machine, std::string& into) {
  int lastRow = machine.rows();
  while (lastRow > 0 && machine.rowLength(lastRow) == 0) --lastRow;
  for (int row = 1; row <= lastRow; ++row) appendTranscriptRow(machine, row, into);
}

}  // namespace daycount::platform
