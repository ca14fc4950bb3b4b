#include <gtest/gtest.h>

#include <set>

#include "app/daycountProgram.h"
#include "platform/memoryPlatform.h"
#include "strings/stringStoreCheck.h"
#include "tests/support/programRun.h"

namespace daycount {
namespace {

// Many conversions, rejected answers among them: afterwards the first arena
// holds exactly the blocks of the non-empty string variables, and nothing else
// of the store was ever needed.
TEST(StoreAfterConversions, FirstArenaHoldsExactlyTheVariables) {
  platform::MemoryPlatform host({}, testing::withTestSwitches({}));
  const char* calendars[] = {"J", "j", "G", "g"};
  const char* eras[] = {"AD", "ad", "BC", "bc"};
  constexpr int conversions = 10000;
  for (int i = 0; i < conversions; ++i) {
    host.typeLine(i % 7 == 0 ? "Julian" : "");  // rejected, asked again
    host.typeLine(calendars[i % 4]);
    host.typeLine(std::to_string(1 + i % 31));
    host.typeLine(std::to_string(1 + i % 12));
    host.typeLine(std::to_string(1 + (i * 37) % 4800));
    if (i % 5 == 0) host.typeLine("A.D.");
    host.typeLine(eras[(i / 4) % 4]);
    host.typeLine(i + 1 < conversions ? (i % 2 ? "Y" : "y") : "N");
  }
  RuntimeCore core(host);
  DaycountProgram program(core);
  ASSERT_EQ(startProgram(core, program), 0);
  EXPECT_EQ(host.keysLeft(), 0u);
  EXPECT_EQ(host.rowText(23),
            "Please send any suggestions to: daycount@example.org (daycount maintainers)");

  StringStore& store = program.store();
  EXPECT_EQ(checkStringStore(store), "");
  EXPECT_EQ(program.strings().stack().top, 0);

  const StringVariables& v = program.variables().strings;
  std::multiset<StringHandle> variables;
  for (const StringHandle h :
       {v.calendarChoice, v.targetCalendar, v.eraIn, v.eraOut, v.againAnswer}) {
    if (h != 0) variables.insert(h);
  }
  // Walk the first arena's blocks: a size tag with bit 15 for a block in use,
  // its owner handle right behind the tag.
  const std::uint32_t arena = std::uint32_t{store.cells().firstArena} * 16;
  const MemoryView& memory = store.memory();
  EXPECT_EQ(memory.word(arena + 8), 0) << "one arena only";
  std::multiset<StringHandle> owners;
  for (std::uint32_t offset = 12; offset < store.layout().arenaBytes;) {
    const std::uint16_t tag = memory.word(arena + offset).value();
    if (tag & 0x8000) owners.insert(memory.word(arena + offset + 2).value());
    ASSERT_NE(tag & 0x7FFF, 0);
    offset += tag & 0x7FFF;
  }
  EXPECT_EQ(owners, variables);
}

}  // namespace
}  // namespace daycount
