// The line scan against its cell-by-cell definition, on rows built to cross
// the places where a scan of sixteen cells a time decides: every line length
// of both row widths (and of other counts), a byte that is not a plain glyph
// at every place, trailing blanks of 32, of 0 or of both, and rows blank from
// their first cell.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cellScan.h"
#include "platform/textGrid.h"

namespace daycount::platform {
namespace {

// Cells (character, then a random attribute) of `count` characters: blanks
// before `lead` and from `length` on (0 or 32 as `zeros` picks them), plain
// glyphs between, and `odd` at `oddAt` when that lies inside the row.
std::vector<std::uint8_t> cellsOf(std::size_t count, std::size_t lead, std::size_t length,
                                  int zeros, std::uint8_t odd, std::size_t oddAt,
                                  std::mt19937& random) {
  std::vector<std::uint8_t> cells(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t character = static_cast<std::uint8_t>(0x21 + random() % 0x5E);
    if (i < lead || i >= length) {
      character = (zeros == 1 || (zeros == 2 && random() % 2 != 0)) ? 0 : ' ';
    }
    if (i == oddAt) character = odd;
    cells[2 * i] = character;
    cells[2 * i + 1] = static_cast<std::uint8_t>(random());
  }
  return cells;
}

TEST(CellScan, LineScanIsItsCellByCellDefinition) {
  // Not plain glyphs: 0 (blank), the house, pictographs, letters, the
  // no-break space; and 32 (blank, plain) and 7Eh (the last plain glyph).
  const std::uint8_t oddBytes[] = {0x00, 0x7F, 0x01, 0x1F, 0x80, 0xB3, 0xFF, 0x20, 0x7E};
  std::mt19937 random(4037);
  for (const std::size_t count : {std::size_t{narrowColumns}, std::size_t{wideColumns}}) {
    for (const std::size_t lead : {0, 16, 30}) {
      for (std::size_t length = 0; length <= count; ++length) {
        for (int zeros = 0; zeros < 3; ++zeros) {
          for (const std::uint8_t odd : oddBytes) {
            const std::size_t oddAt = length == 0 ? count : random() % (length + 1);
            const auto cells = cellsOf(count, lead, length, zeros, odd, oddAt, random);
            const std::string label = std::to_string(count) + " cells, from " +
                                      std::to_string(lead) + " to " + std::to_string(length) +
                                      ", byte " + std::to_string(odd) + " at " +
                                      std::to_string(oddAt);

            std::string out(count, '\0'), expectedOut(count, '\0');
            const LineScan line = scanLine(cells.data(), count, out.data());
            const LineScan expected = lineOfCells(cells.data(), count, expectedOut.data());
            EXPECT_EQ(line.shown, expected.shown) << label;
            ASSERT_EQ(line.plain, expected.plain) << label;
            EXPECT_EQ(out.substr(0, line.plain), expectedOut.substr(0, line.plain)) << label;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace daycount::platform
