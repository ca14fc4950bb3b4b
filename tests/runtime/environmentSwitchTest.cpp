/*
 * Checks how findSwitch looks up a name in a list of environment texts and reduces its value to
 * yes, no or absent.
 */
#include "runtime/environmentSwitch.h"

#include <gtest/gtest.h>

namespace daycount {
namespace {

TEST(FindSwitch, MatchesNameExactlyAndReadsOneCharacter) {
  struct Case {
    const char* entry;
    SwitchValue expected;
  };
  // The second character behind the name decides. "87 Y" is yes although a blank stands in place
  // of the equals sign, but "87= Y" is absent because the blank is then the character read.
  const Case cases[] = {
      {"87=yes", SwitchValue::yes}, {"87=Nein", SwitchValue::no},   {"87=1", SwitchValue::absent},
      {"87", SwitchValue::absent},  {"87 Y", SwitchValue::yes},     {"870=Y", SwitchValue::absent},
      {"87=", SwitchValue::absent}, {"87= Y", SwitchValue::absent}, {"87=true", SwitchValue::yes},
      {"87=f", SwitchValue::no},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findSwitch({"PATH=/bin", c.entry}, "87"), c.expected) << c.entry;
  }
}

TEST(FindSwitch, NoCaseFoldingInTheName) {
  EXPECT_EQ(findSwitch({"cgasnowchk=Y"}, "CGASNOWCHK"), SwitchValue::absent);
  EXPECT_EQ(findSwitch({"CGASNOWCHK=Y"}, "CGASNOWCHK"), SwitchValue::yes);
  // The first matching text decides, even when a later one would say otherwise.
  EXPECT_EQ(findSwitch({"HERC=N", "HERC=Y"}, "HERC"), SwitchValue::no);
}

}  // namespace
}  // namespace daycount
