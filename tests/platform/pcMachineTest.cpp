// The PC model's text buffers against the plainest model of them: two flat
// 32 KB arrays, each call done byte by byte. The display page lives apart in a
// sliding strip, so every byte of both buffers is compared after every call,
// over many window scrolls (past the strip's return to its start), moves and
// runs across the page's edge and round the buffer's end, and mode sets that
// change which buffer and how many bytes the page is.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "platform/memoryPlatform.h"

namespace daycount::platform {
namespace {

struct FlatBuffers {
  std::array<std::vector<std::uint8_t>, 2> buffers{std::vector<std::uint8_t>(textBufferBytes),
                                                   std::vector<std::uint8_t>(textBufferBytes)};
  FlatBuffers() {
    for (auto& buffer : buffers) {
      for (std::size_t i = 0; i < textBufferBytes; i += 2) {
        buffer[i] = ' ';
        buffer[i + 1] = 7;
      }
    }
  }
  std::vector<std::uint8_t>& of(std::uint16_t segment) {
    return buffers[segment == monochromeTextSegment ? 1 : 0];
  }
  void store(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
             std::uint16_t count, std::uint8_t attribute) {
    auto& buffer = of(segment);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t at = (offset + 2u * i) % textBufferBytes;
      buffer[at] = characters[i];
      buffer[(at + 1) % textBufferBytes] = attribute;
    }
  }
  void move(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
            std::uint16_t count) {
    const std::size_t bytes = 2u * count;
    if (destination + bytes > textBufferBytes || source + bytes > textBufferBytes) return;
    auto& buffer = of(segment);
    std::memmove(buffer.data() + destination, buffer.data() + source, bytes);
  }
};

// The PC model with its scroll hook watched: how often it came, and the row 1
// it saw, the row that leaves the screen.
class WatchedMachine : public MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;
  int hooks = 0;
  std::string leavingRow;

 protected:
  void windowScrolling() override {
    ++hooks;
    leavingRow = rowText(1);
  }
};

class MachineAndModel {
 public:
  explicit MachineAndModel(std::uint8_t mode) : machine_(modeAnswers(mode)) {}

  void store(std::uint16_t segment, std::uint16_t offset, const std::vector<std::uint8_t>& text,
             std::uint8_t attribute) {
    const auto count = static_cast<std::uint16_t>(text.size());
    machine_.storeCells(segment, offset, text.data(), count, attribute);
    model_.store(segment, offset, text.data(), count, attribute);
  }
  void fill(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
            std::uint8_t character, std::uint8_t attribute) {
    machine_.fillCells(segment, offset, count, character, attribute);
    const std::vector<std::uint8_t> same(count, character);
    model_.store(segment, offset, same.data(), count, attribute);
  }
  void move(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
            std::uint16_t count) {
    machine_.moveCells(segment, destination, source, count);
    model_.move(segment, destination, source, count);
  }
  // The console's window scroll: rows 2 to H - 1 up, row H - 1 blank.
  void scrollWindow() {
    const std::uint16_t rowBytes = 2 * machine_.columns();
    move(machine_.displaySegment(), 0, rowBytes,
         static_cast<std::uint16_t>(machine_.columns() * (textRows - 2)));
    fill(machine_.displaySegment(), static_cast<std::uint16_t>(rowBytes * (textRows - 2)),
         machine_.columns(), ' ', 7);
  }
  // The window's scroll in one call, against the flat copy and fill it stands for.
  void scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                        std::uint8_t rows, std::uint8_t attribute) {
    machine_.scrollTextWindow(segment, offset, columns, rows, attribute);
    const auto rowBytes = static_cast<std::uint16_t>(2 * columns);
    model_.move(segment, offset, static_cast<std::uint16_t>(offset + rowBytes),
                static_cast<std::uint16_t>(columns * (rows - 2)));
    const std::vector<std::uint8_t> blanks(columns, ' ');
    model_.store(segment, static_cast<std::uint16_t>(offset + rowBytes * (rows - 2)), blanks.data(),
                 columns, attribute);
  }
  const WatchedMachine& machine() const { return machine_; }
  void setMode(std::uint8_t mode) { machine_.setVideoMode(mode); }
  std::uint8_t columns() const { return machine_.columns(); }
  std::uint16_t displaySegment() const { return machine_.displaySegment(); }

  void expectSame(const std::string& when) {
    for (const std::uint16_t segment : {colourTextSegment, monochromeTextSegment}) {
      const auto& flat = model_.of(segment);
      for (std::size_t at = 0; at < textBufferBytes; ++at) {
        ASSERT_EQ(machine_.bufferByte(segment, static_cast<std::uint16_t>(at)), flat[at])
            << when << ": segment " << std::hex << segment << " offset " << std::dec << at;
      }
    }
    const auto page = machine_.displayPage();
    const auto& shown = model_.of(machine_.displaySegment());
    ASSERT_TRUE(std::equal(page.begin(), page.end(), shown.begin())) << when;
    for (int row = 1; row <= textRows; ++row) {
      int length = 0;  // up to the last cell that holds neither 32 nor 0
      for (int column = 1; column <= machine_.columns(); ++column) {
        const std::size_t at = 2u * ((row - 1) * machine_.columns() + column - 1);
        ASSERT_EQ(machine_.cellCharacter(row, column), shown[at]) << when;
        ASSERT_EQ(machine_.cellAttribute(row, column), shown[at + 1]) << when;
        if (shown[at] != ' ' && shown[at] != 0) length = column;
      }
      ASSERT_EQ(machine_.rowLength(row), length) << when << ": row " << row;
    }
  }

 private:
  static MachineAnswers modeAnswers(std::uint8_t mode) {
    MachineAnswers answers;
    answers.startMode = mode;
    return answers;
  }

  WatchedMachine machine_;
  FlatBuffers model_;
};

std::vector<std::uint8_t> textOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(PcMachine, ScrollsKeepEveryRowAndTheBottomRowOverManyStripReturns) {
  for (const std::uint8_t mode : {3, 1, 7}) {
    MachineAndModel pc(mode);
    const std::uint16_t rowBytes = 2 * pc.columns();
    pc.store(pc.displaySegment(), static_cast<std::uint16_t>(rowBytes * (textRows - 1)),
             textOf("the bottom row"), 0x70);
    for (int scroll = 0; scroll < 2500; ++scroll) {
      const std::string line = "line " + std::to_string(scroll);
      pc.store(pc.displaySegment(), static_cast<std::uint16_t>(rowBytes * (textRows - 2)),
               textOf(line), 7);
      pc.scrollWindow();
      if (scroll % 97 == 0) pc.expectSame("mode " + std::to_string(mode) + " scroll " + line);
    }
    pc.expectSame("mode " + std::to_string(mode) + " after the scrolls");
  }
}

// A row's length is the place of its last cell that is neither 32 nor 0, at
// every place of both widths: behind it blanks of either kind, before it
// blanks and bytes one bit away from a blank, and attributes of every bit.
TEST(PcMachine, RowLengthIsTheLastCellThatIsNotBlankAtEveryPlace) {
  std::mt19937 random(1752);
  for (const std::uint8_t mode : {1, 3}) {
    MachineAnswers answers;
    answers.startMode = mode;
    MemoryPlatform machine(answers);
    const int columns = machine.columns();
    for (int length = 0; length <= columns; ++length) {
      for (const std::uint8_t blank : {std::uint8_t{' '}, std::uint8_t{0}}) {
        std::vector<std::uint8_t> row(columns, blank);
        for (int column = 0; column + 1 < length; ++column) {
          row[column] = random() % 2 ? blank : static_cast<std::uint8_t>(' ' ^ 1u << random() % 8);
        }
        if (length > 0) row[length - 1] = random() % 2 ? 'x' : 0xFF;
        const int at = static_cast<int>(random() % textRows);
        for (int column = 0; column < columns; ++column) {
          machine.storeCells(colourTextSegment,
                             static_cast<std::uint16_t>(2 * (at * columns + column)), &row[column],
                             1, static_cast<std::uint8_t>(random()));
        }
        EXPECT_EQ(machine.rowLength(at + 1), length) << "mode " << int{mode} << " row " << at + 1;
      }
    }
  }
}

// Runs of every length a row holds, stored in groups of characters: each run
// stores its own cells, and none before or after it, wherever it starts.
TEST(PcMachine, RunsOfEveryLengthStoreTheirCellsAndNoOthers) {
  MachineAndModel pc(3);
  std::mt19937 random(1923);
  const std::uint16_t pageEnd = 2 * 80 * textRows;
  for (std::uint16_t count = 0; count <= 81; ++count) {
    std::vector<std::uint8_t> text(count);
    for (auto& byte : text) byte = static_cast<std::uint8_t>(random());
    const std::uint16_t offsets[] = {
        static_cast<std::uint16_t>(2 * (random() % 80)),
        static_cast<std::uint16_t>(pageEnd - 2 * count),
        static_cast<std::uint16_t>(4096 + 2 * (random() % 80)),
    };
    for (const std::uint16_t offset : offsets) {
      pc.store(colourTextSegment, offset, text, static_cast<std::uint8_t>(random()));
      pc.expectSame("a run of " + std::to_string(count) + " at " + std::to_string(offset));
    }
  }
}

TEST(PcMachine, RunsAndMovesAcrossThePageEdgeAndRoundTheBufferAgreeWithFlatBuffers) {
  MachineAndModel pc(3);
  const std::uint16_t pageEnd = 2 * 80 * textRows;
  struct Step {
    const char* what;
    std::uint16_t offset;
  };
  const Step runs[] = {
      {"across the page's end", static_cast<std::uint16_t>(pageEnd - 6)},
      {"just after the page", pageEnd},
      {"on another page", 4096 + 2 * 81},
      {"round the buffer's end", static_cast<std::uint16_t>(textBufferBytes - 4)},
      {"from an odd offset round the end", static_cast<std::uint16_t>(textBufferBytes - 3)},
      {"from an odd offset in the page", 2 * 80 * 3 + 1},
  };
  for (const Step& step : runs) {
    pc.store(colourTextSegment, step.offset, textOf("edge"), 0x1F);
    pc.store(monochromeTextSegment, step.offset, textOf("mono"), 0x0F);
    pc.expectSame(step.what);
  }
  pc.scrollWindow();
  pc.move(colourTextSegment, static_cast<std::uint16_t>(pageEnd - 160), 0, 160);
  pc.expectSame("a move from the page onto its end and beyond");
  pc.move(colourTextSegment, 0, static_cast<std::uint16_t>(pageEnd - 40), 100);
  pc.expectSame("a move from across the page's end onto its start");
  pc.move(colourTextSegment, 4096, 0, 2000);
  pc.expectSame("page 0 copied onto page 1");
  pc.move(colourTextSegment, 0, 160, 80 * 22);
  pc.expectSame("a copy of rows that is not the window scroll");
  pc.move(colourTextSegment, 30000, 0, 2000);
  pc.expectSame("a move that would leave the buffer does nothing");
}

// The console reaches the page through the display segment, known at once.
// Every other segment but the monochrome one is the colour buffer all the same,
// shown or not, and must reach the same cells the longer way.
TEST(PcMachine, CellsThroughAnySegmentButTheMonochromeOneAreTheColourBuffers) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t segment;
  };
  const Case cases[] = {
      {3, colourTextSegment},
      {3, 0xA000},
      {3, 0xB801},
      {1, colourTextSegment},
      {1, 0xA000},
      {7, monochromeTextSegment},
      {7, 0xA000},
      {7, colourTextSegment},
  };
  for (const Case& c : cases) {
    MachineAndModel pc(c.mode);
    const std::string where =
        "mode " + std::to_string(c.mode) + ", segment " + std::to_string(c.segment);
    const auto rowBytes = static_cast<std::uint16_t>(2 * pc.columns());
    pc.store(c.segment, rowBytes, textOf("x"), 0x1F);
    pc.store(c.segment, static_cast<std::uint16_t>(2 * rowBytes + 6), textOf("a longer run"), 0x2E);
    pc.fill(c.segment, static_cast<std::uint16_t>(3 * rowBytes), pc.columns(), '-', 0x4F);
    pc.fill(c.segment, static_cast<std::uint16_t>(4 * rowBytes + 2), 5, '=', 0x70);
    pc.expectSame(where);
    pc.move(c.segment, 0, rowBytes, static_cast<std::uint16_t>(pc.columns() * (textRows - 2)));
    pc.expectSame(where + ", after a move of the window's rows");
  }
}

TEST(PcMachine, RandomCallsAndModeSetsAgreeWithFlatBuffers) {
  MachineAndModel pc(3);
  std::mt19937 random(1582);
  const std::uint8_t modes[] = {0, 1, 2, 3, 7};
  for (int step = 0; step < 3000; ++step) {
    const std::uint16_t segment =
        random() % 4 == 0 ? colourTextSegment + monochromeTextSegment - pc.displaySegment()
                          : pc.displaySegment();
    const auto offset = static_cast<std::uint16_t>(random() % (random() % 2 ? 4200 : 32768));
    const auto count = static_cast<std::uint16_t>(random() % 200);
    switch (random() % 8) {
      case 0:
      case 1: {
        std::vector<std::uint8_t> text(count);
        // Mostly blanks and zero bytes, and bytes one bit away from either,
        // for the rows' lengths.
        for (auto& byte : text) {
          const unsigned pick = random() % 8;
          const auto bit = static_cast<std::uint8_t>(1u << (random() % 8));
          byte = pick < 3   ? ' '
                 : pick < 5 ? 0
                 : pick < 7 ? static_cast<std::uint8_t>((random() % 2 ? ' ' : 0) ^ bit)
                            : static_cast<std::uint8_t>(random());
        }
        pc.store(segment, offset, text, static_cast<std::uint8_t>(random()));
        break;
      }
      case 2:
        pc.fill(segment, offset, count, static_cast<std::uint8_t>(random()),
                static_cast<std::uint8_t>(random()));
        break;
      case 3: pc.move(segment, offset, static_cast<std::uint16_t>(random() % 4200), count); break;
      case 4:
        if (random() % 20 == 0) pc.setMode(modes[random() % 5]);
        break;
      default: pc.scrollWindow(); break;
    }
    if (step % 250 == 0) pc.expectSame("step " + std::to_string(step));
  }
  pc.expectSame("the end");
}

// A word of the BIOS data area is its low byte at the offset and its high
// byte after it, the offset taken within the area's 256 bytes: a word at its
// last byte wraps round to its first, and no other byte changes.
// The window's scroll in one call is its block copy and its new blank row,
// whether it is the display page's (made at once) or any other window (the
// two calls); the hook comes once for each scroll of the display page, while
// row 1 still holds the row that leaves, and for no other window.
TEST(PcMachine, AWindowScrolledInOneCallIsItsCopyAndItsBlankRow) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t segment;
    std::uint16_t offset;
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t attribute;
    bool hook;
  };
  const Case cases[] = {
      {3, colourTextSegment, 0, 80, 25, 0x07, true},
      {3, colourTextSegment, 0, 80, 25, 0x1F, true},
      {1, colourTextSegment, 0, 40, 25, 0x4E, true},
      {7, monochromeTextSegment, 0, 80, 25, 0x70, true},
      {3, colourTextSegment, 0, 80, 24, 0x07, true},      // a shorter window: the two calls
      {3, colourTextSegment, 4096, 80, 25, 0x07, false},  // page 1
      {3, monochromeTextSegment, 0, 80, 25, 0x07, false},
      {3, 0xB801, 0, 80, 25, 0x07, false},
      {3, colourTextSegment, 0, 40, 25, 0x07, false},  // rows of another width
      {1, colourTextSegment, 0, 80, 25, 0x07, false},
      {7, colourTextSegment, 0, 80, 25, 0x07, false},
  };
  for (const Case& c : cases) {
    MachineAndModel pc(c.mode);
    const std::string where = "mode " + std::to_string(c.mode) + ", segment " +
                              std::to_string(c.segment) + ", offset " + std::to_string(c.offset) +
                              ", " + std::to_string(c.columns) + " x " + std::to_string(c.rows);
    const auto rowBytes = static_cast<std::uint16_t>(2 * c.columns);
    pc.store(c.segment, static_cast<std::uint16_t>(c.offset + rowBytes * (c.rows - 1)),
             textOf("the bottom row"), 0x70);
    // Past the strip's return to its start, twice.
    constexpr int scrolls = 1100;
    for (int scroll = 0; scroll < scrolls; ++scroll) {
      const std::string line = "line " + std::to_string(scroll);
      pc.store(c.segment, static_cast<std::uint16_t>(c.offset + rowBytes * (c.rows - 2)),
               textOf(line), 0x1E);
      const std::string first = pc.machine().rowText(1);
      const int hooksBefore = pc.machine().hooks;
      pc.scrollTextWindow(c.segment, c.offset, c.columns, c.rows, c.attribute);
      ASSERT_EQ(pc.machine().hooks, hooksBefore + (c.hook ? 1 : 0)) << where << ", " << line;
      if (c.hook) {
        ASSERT_EQ(pc.machine().leavingRow, first) << where << ", " << line;
      }
      if (scroll % 97 == 0) pc.expectSame(where + ", " + line);
      // Wherever the page stands on its strip, its rows keep their boundary.
      ASSERT_EQ(
          reinterpret_cast<std::uintptr_t>(pc.machine().displayPage().data()) % pageRowAlignment,
          0u)
          << where << ", " << line;
    }
    pc.expectSame(where + ", after the scrolls");
  }
}

TEST(PcMachine, BiosWordsLandLowByteFirstAndWrapRoundTheArea) {
  struct Case {
    std::uint16_t offset;
    std::uint8_t low;
    std::uint8_t high;
  };
  const Case cases[] = {
      {biosCursorWordOffset + 2, 0x52, 0x53},  // a cursor word
      {0x31, 0x31, 0x32},                      // an odd offset inside the area
      {0xFE, 0xFE, 0xFF},                      // the area's last whole word
      {0xFF, 0xFF, 0x00},                      // round the end
      {0x1FF, 0xFF, 0x00},                     // an offset past the area, the same
      {0x130, 0x30, 0x31},
  };
  for (const Case& c : cases) {
    MemoryPlatform machine;
    std::array<std::uint8_t, 256> before{};
    for (int at = 0; at < 256; ++at) {
      if (at == biosTickCountOffset) continue;  // a look at it moves the count on
      before[at] = machine.readBiosByte(static_cast<std::uint16_t>(at));
    }
    machine.writeBiosWord(c.offset, 0xA55A);
    for (int at = 0; at < 256; ++at) {
      if (at == biosTickCountOffset) continue;
      const std::uint8_t expected = at == c.low ? 0x5A : at == c.high ? 0xA5 : before[at];
      EXPECT_EQ(machine.readBiosByte(static_cast<std::uint16_t>(at)), expected)
          << "word at " << std::hex << c.offset << ", byte " << at;
    }
  }
}

}  // namespace
}  // namespace daycount::platform
