// Writes let through against the same writes made as calls: a host that lets
// them through must end with the same buffers, page and BIOS data area as one
// that does not, whatever the segment, the run's place against the page's end,
// the mode, or the word's offset; and video memory counts as written only from
// the first write on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machineView.h"
#include "platform/memoryPlatform.h"

namespace daycount::platform {
namespace {

// Counts the stores that still reach it as calls.
class ThroughHost final : public MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;
  // The base still does the store after the count; otherwise the cells of a called store would be
  // absent from the buffers that the tests compare.
  void storeCells(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
                  std::uint16_t count, std::uint8_t attribute) override {
    ++storeCalls;
    MemoryPlatform::storeCells(segment, offset, characters, count, attribute);
  }
  int storeCalls = 0;
};

// Every write a call.
class CalledHost final : public MemoryPlatform {
 public:
  explicit CalledHost(const MachineAnswers& answers) : MemoryPlatform(answers) {
    // Asked for in the constructor, so it already holds when the first step runs.
    watchEveryWrite();
  }
};

// Every call of the sequence, the same on both hosts.
struct Step {
  // The kind decides how the other fields are read. A store uses them all, a BIOS word has its
  // value in count, a shape or a mode uses count alone, and a position packs its last two
  // arguments into count.
  enum class Kind { store, biosWord, shape, position, mode } kind;
  std::uint16_t segment = colourTextSegment;
  std::uint16_t offset = 0;  // of the cells, or of the BIOS word
  std::uint16_t count = 0;   // cells, or the word's value, or the mode
  std::uint8_t attribute = 0x1E;
};

// Leaves the attribute at its default, 0x1E.
Step store(std::uint16_t segment, std::uint16_t offset, std::uint16_t count) {
  return {Step::Kind::store, segment, offset, count};
}

// Runs one step through a view made for that step alone, so no view is kept across a mode set,
// which goes to the host directly.
void apply(Platform& host, const Step& step) {
  MachineView view(host);
  std::vector<std::uint8_t> text(step.count);
  // The letters differ from cell to cell and repeat only after 26, so a run that lands one cell
  // off does not compare equal.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>('A' + i % 26);
  switch (step.kind) {
    case Step::Kind::store:
      view.storeCells(step.segment, step.offset, text.data(), step.count, step.attribute);
      break;
    case Step::Kind::biosWord: view.writeBiosWord(step.offset, step.count); break;
    case Step::Kind::shape: view.setCursorShape(step.count); break;
    case Step::Kind::position:
      // A count of 0x1801 is passed on as 24 and 1.
      view.setCursorPosition(static_cast<std::uint8_t>(step.offset),
                             static_cast<std::uint8_t>(step.count >> 8),
                             static_cast<std::uint8_t>(step.count & 0xFF));
      break;
    case Step::Kind::mode: host.setVideoMode(static_cast<std::uint8_t>(step.count)); break;
  }
}

// Compares all that a step may have changed. A failed ASSERT leaves this helper only, so the
// calling test goes on with its next step.
void expectSameMachine(PcMachine& through, PcMachine& called) {
  for (const std::uint16_t segment : {colourTextSegment, monochromeTextSegment}) {
    // The counter is wider than the 16-bit offset, so it cannot wrap before it reaches the bound.
    for (std::uint32_t offset = 0; offset < textBufferBytes; ++offset) {
      ASSERT_EQ(through.bufferByte(segment, static_cast<std::uint16_t>(offset)),
                called.bufferByte(segment, static_cast<std::uint16_t>(offset)))
          << "segment " << std::hex << segment << " offset " << offset;
    }
  }
  ASSERT_EQ(through.displayPage().size(), called.displayPage().size());
  for (int offset = 0; offset < 256; ++offset) {
    // The tick count's four bytes are left out, since the two hosts are read at different moments
    // and the clock is not what the steps write.
    if (offset >= biosTickCountOffset && offset < biosTickCountOffset + 4) continue;
    ASSERT_EQ(through.readBiosByte(static_cast<std::uint16_t>(offset)),
              called.readBiosByte(static_cast<std::uint16_t>(offset)))
        << "BIOS byte " << std::hex << offset;
  }
  EXPECT_EQ(through.videoMemoryWritten(), called.videoMemoryWritten());
}

TEST(WriteThrough, WritesLetThroughLeaveWhatTheirCallsLeave) {
  // Two bytes a cell: with 25 rows the wide page ends at 4000 and the narrow one at 2000.
  const std::uint16_t wideEnd = 2 * 80 * textRows;  // the wide page's bytes
  const std::uint16_t narrowEnd = 2 * 40 * textRows;
  struct Case {
    std::string name;
    std::uint8_t startMode;
    std::vector<Step> steps;
  };
  // Offsets sit on either side of each limit. From wideEnd - 20, ten cells fill the last 20 bytes
  // exactly and eleven pass the page by one cell; four cells from textBufferBytes - 4 run past the
  // buffer itself. After mode 1, offset 3000 lies beyond the narrow page although it was inside
  // the wide one.
  const std::vector<Case> cases = {
      {"one cell and runs inside the page",
       3,
       {store(colourTextSegment, 0, 1), store(colourTextSegment, 162, 3),
        store(colourTextSegment, 320, 17), store(colourTextSegment, 3000, 80)}},
      {"runs that end at the page's end, or pass it",
       3,
       {store(colourTextSegment, wideEnd - 2, 1), store(colourTextSegment, wideEnd - 20, 10),
        store(colourTextSegment, wideEnd - 20, 11), store(colourTextSegment, wideEnd, 1),
        store(colourTextSegment, textBufferBytes - 4, 4)}},
      {"segments that are not the display segment",
       3,
       {store(colourTextSegment, 0, 2), store(monochromeTextSegment, 0, 5), store(0xB801, 10, 3),
        store(0xA000, 200, 1)}},
      {"a mode set: the new page, its size and its segment",
       3,
       {store(colourTextSegment, 0, 4),
        {Step::Kind::mode, colourTextSegment, 0, 1},
        store(colourTextSegment, narrowEnd - 2, 1),
        store(colourTextSegment, narrowEnd, 1),
        store(colourTextSegment, 3000, 2),
        {Step::Kind::mode, colourTextSegment, 0, 7},
        store(monochromeTextSegment, 0, 3),
        store(colourTextSegment, 0, 3),
        store(monochromeTextSegment, wideEnd - 6, 3)}},
      {"BIOS words, cursor shapes and places of every page",
       3,
       {{Step::Kind::biosWord, 0, 0x50, 0x1703},
        {Step::Kind::biosWord, 0, 0x51, 0xA55A},
        {Step::Kind::biosWord, 0, 0xFF, 0x1234},
        {Step::Kind::biosWord, 0, 0x1FE, 0x4321},
        {Step::Kind::shape, 0, 0, 0x2607},
        {Step::Kind::shape, 0, 0, 0x0B0C},
        {Step::Kind::position, 0, 0, 0x1801},
        {Step::Kind::position, 0, 3, 0x0203},
        {Step::Kind::position, 0, 9, 0x0405}}},
      {"BIOS writes before any store, then the first store",
       7,
       {{Step::Kind::shape, 0, 0, 0x2000},
        {Step::Kind::position, 0, 0, 0x0102},
        store(monochromeTextSegment, 4, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineAnswers answers;
    answers.startMode = c.startMode;
    // Both hosts start from the same answers, so any difference comes from the way the writes were
    // made.
    ThroughHost through(answers);
    CalledHost called(answers);
    for (const Step& step : c.steps) {
      apply(through, step);
      apply(called, step);
      // Compared after each step, not only at the end, so that a later store cannot cover an
      // earlier difference.
      expectSameMachine(through, called);
    }
  }
}

TEST(WriteThrough, OnlyStoresInsideAPageAlreadyWrittenAreLetThrough) {
  // Without the fast paths the counts below would not hold, as each store would raise storeCalls.
  if constexpr (!fastPaths) GTEST_SKIP() << "built without the fast paths: every write is a call";
  ThroughHost host(MachineAnswers{});
  MachineView view(host);
  // Cursor and BIOS writes come first to show that they do not mark video memory as written.
  view.setCursorShape(0x2607);
  view.setCursorPosition(0, 1, 2);
  view.writeBiosWord(0x50, 0x0203);
  EXPECT_FALSE(host.videoMemoryWritten());
  const std::uint8_t cell = 'x';
  view.storeCells(colourTextSegment, 0, &cell, 1, 7);
  EXPECT_TRUE(host.videoMemoryWritten());
  EXPECT_EQ(host.storeCalls, 1);  // the first store is the call that marks video memory written
  view.storeCells(colourTextSegment, 2, &cell, 1, 0x70);
  // The count stays at 1, so this store was let through; the attribute read next shows that it
  // still reached the buffer. Offset 2 is row 1, column 2, as both count from 1.
  EXPECT_EQ(host.storeCalls, 1);
  EXPECT_EQ(host.cellAttribute(1, 2), 0x70);
  view.storeCells(colourTextSegment, 2 * 80 * textRows, &cell, 1, 7);  // past the page
  view.storeCells(monochromeTextSegment, 0, &cell, 1, 7);
  // One call for the store past the page and one for the other segment, on top of the first.
  EXPECT_EQ(host.storeCalls, 3);
  // A mode set starts the page afresh, so its first store must be a call again. The second is let
  // through, which makes four calls, and the character read at the end proves that it landed.
  host.setVideoMode(1);
  view.storeCells(colourTextSegment, 0, &cell, 1, 7);  // the new page's first store
  view.storeCells(colourTextSegment, 2, &cell, 1, 7);
  EXPECT_EQ(host.storeCalls, 4);
  EXPECT_EQ(host.cellCharacter(1, 2), 'x');
}

}  // namespace
}  // namespace daycount::platform
