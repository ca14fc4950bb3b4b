// A transcript line against the plainest model of it: each cell's glyph in
// turn up to the row's last cell that is not blank (32 or 0), then "\n". The
// line is built sixteen cells at a time, and an 80-column row's last 32 cells
// are looked at together, so the rows cross those places: every length of
// both widths, a byte that is not its own glyph in each group, trailing
// blanks of either kind or of both, lines whose cells between the first
// group and the last cell are blanks too, and lines whose first group is
// blanks of 32 (as the whole of a blank row's is).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/codePage437.h"
#include "platform/memoryPlatform.h"
#include "platform/transcriptLines.h"

namespace daycount::platform {
namespace {

std::string modelLine(const std::vector<std::uint8_t>& row) {
  std::size_t length = row.size();
  while (length > 0 && isBlankCell(row[length - 1])) --length;
  std::string line;
  for (std::size_t i = 0; i < length; ++i) line += glyphUtf8(row[i]);
  return line + "\n";
}

enum class Trailing { spaces, zeros, both };
enum class Shape { dense, sparse, leadingBlanks };

// A row of `columns` cells whose line is `length` cells: random plain glyphs
// (in a sparse row only the first 16 cells and the last one; a row with
// leading blanks has blanks of 32 in its first 16 cells, and only its last
// cell after them), blanks of the kind asked for, and `odd` at a random cell
// of `group` inside the line (none for a group below 0).
std::vector<std::uint8_t> testRow(int columns, int length, Trailing trailing, Shape shape,
                                  int group, std::uint8_t odd, std::mt19937& random) {
  std::vector<std::uint8_t> row(columns);
  for (int column = 0; column < columns; ++column) {
    if (shape == Shape::leadingBlanks && column < 16) {
      row[column] = ' ';
    } else if (column < length && (shape == Shape::dense || column < 16 || column == length - 1)) {
      row[column] = static_cast<std::uint8_t>(0x20 + random() % 0x5F);
    } else {
      const bool zero =
          trailing == Trailing::zeros || (trailing == Trailing::both && random() % 2 != 0);
      row[column] = zero ? 0 : ' ';
    }
  }
  if (length > 0 && isBlankCell(row[length - 1])) row[length - 1] = 'x';
  if (group >= 0) {
    const int from = group * 16;
    const int to = std::min(from + 16, length);
    int at = from + static_cast<int>(random() % (to - from));
    if (isBlankCell(odd) && at == length - 1) at = from;  // a blank stays inside the line
    if (!isBlankCell(odd) || at < length - 1) row[at] = odd;
  }
  return row;
}

TEST(TranscriptLines, EachRowIsItsGlyphsUpToItsLastCellThatIsNotBlank) {
  // Bytes that are not their own glyph: the house, pictographs, a letter, a
  // box drawing, the no-break space (shown blank, yet not a blank cell), and
  // 0 (a blank cell) inside the line.
  const std::uint8_t oddBytes[] = {0x7F, 0x01, 0x1F, 0x80, 0xB3, 0xFF, 0x00};
  std::mt19937 random(1461);
  for (const int columns : {40, 80}) {
    MachineAnswers answers;
    answers.startMode = columns == 40 ? 1 : 3;
    MemoryPlatform machine(answers);
    ASSERT_EQ(machine.columns(), columns);
    for (int length = 0; length <= columns; ++length) {
      for (const Trailing trailing : {Trailing::spaces, Trailing::zeros, Trailing::both}) {
        for (const Shape shape : {Shape::dense, Shape::sparse, Shape::leadingBlanks}) {
          // No odd byte (-1), or one in each group of sixteen cells the line reaches.
          for (int group = -1; group < (length + 15) / 16; ++group) {
            for (const std::uint8_t odd : oddBytes) {
              if (group < 0 && odd != oddBytes[0]) continue;
              const auto row = testRow(columns, length, trailing, shape, group, odd, random);
              const int place = 1 + static_cast<int>(random() % textRows);
              for (int column = 0; column < columns; ++column) {
                machine.storeCells(colourTextSegment,
                                   static_cast<std::uint16_t>(2 * ((place - 1) * columns + column)),
                                   &row[column], 1, static_cast<std::uint8_t>(random()));
              }
              std::string line;
              appendTranscriptRow(machine, place, line);
              EXPECT_EQ(line, modelLine(row))
                  << columns << " columns, length " << length << " odd byte " << int{odd}
                  << " in group " << group << ", shape " << static_cast<int>(shape);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace daycount::platform
