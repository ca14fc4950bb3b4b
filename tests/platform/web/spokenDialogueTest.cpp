// The dialogue a screen reader hears, from whole runs of the program on the
// in-memory host: the lines it is given, in order, when the answers are typed
// each as its question is asked (the host waits for every key) and when they
// were all typed ahead (no wait at all: only scrolls and the end speak).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/daycountProgram.h"
#include "platform/memoryPlatform.h"
#include "platform/web/spokenDialogue.h"
#include "tests/support/programRun.h"

namespace daycount::platform {
namespace {

enum class Typing { whenAsked, ahead };

class SpeakingPlatform : public MemoryPlatform {
 public:
  SpeakingPlatform(const MachineAnswers& answers, Typing typing)
      : MemoryPlatform(answers, testing::withTestSwitches({})), typing_(typing) {}

  std::optional<Key> readKey() override {
    if (typing_ == Typing::whenAsked) dialogue.keyWanted(*this);
    if (taking) take();
    return MemoryPlatform::readKey();
  }
  void windowScrolling() override { dialogue.windowScrolling(*this); }

  // What the live region was given, the lines since the last take added.
  void take() {
    for (std::string& line : dialogue.takeLines()) spoken.push_back(std::move(line));
  }

  SpokenDialogue dialogue;
  std::vector<std::string> spoken;
  bool taking = true;  // whether each key's read takes the lines, as the page's rests do

 private:
  Typing typing_;
};

std::vector<std::string> spokenRun(std::uint8_t mode, Typing typing,
                                   const std::vector<std::string_view>& answers) {
  MachineAnswers machine;
  machine.startMode = mode;
  SpeakingPlatform host(machine, typing);
  for (const std::string_view answer : answers) host.typeLine(answer);
  runDaycount(host);
  host.dialogue.runEnded(host);
  host.take();
  return host.spoken;
}

const std::string stars(48, '*');

const std::vector<std::string> opening = {
    "THE DAYCOUNT-MASTER (version 1.1)",
    "This program allows you to convert a Julian date into a Gregorian",
    "date, or the reverse.",
};
const std::vector<std::string> closing = {
    "Goodbye!",
    "Please send any suggestions to: daycount@example.org (daycount maintainers)",
};

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SpokenDialogue, eachLineOnceInOrder) {
  const std::vector<std::string_view> conversion = {"J", "1", "1", "2000", "AD", "N"};
  const std::vector<std::string> result = {
      stars,
      "Julian (d/m/y)    1 - 1 - 2000  AD is",
      "Gregorian (d/m/y)  14 - 1 - 2000  AD",
      "(Julian Day number is  2451558 )",
      stars,
  };
  // The README's session, each answer typed when its question is asked.
  const std::vector<std::string> askedConversion =
      joined({{"Do you want to enter a Julian date or a Gregorian date? Type J or G: ?", "J",
               "Day of the month (number, 1 to 31): ?", "1", "Month (number, 1 to 12): ?", "1",
               "Year AD or BC (number, 1 to 4800): ?", "2000",
               "Indicate whether this is BC or AD (enter AD or BC): ?", "AD"},
              result,
              {"Do you want to input another date? (Y/N)?", "N"},
              closing});
  const struct {
    const char* what;
    std::uint8_t mode;
    Typing typing;
    std::vector<std::string_view> answers;
    std::vector<std::string> spoken;
  } cases[] = {
      {"questions when asked, answers at Enter", 3, Typing::whenAsked, conversion,
       joined({opening, askedConversion})},
      {"typed ahead: each row whole", 3, Typing::ahead, conversion,
       joined({opening,
               {"Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J",
                "Day of the month (number, 1 to 31): ? 1", "Month (number, 1 to 12): ? 1",
                "Year AD or BC (number, 1 to 4800): ? 2000",
                "Indicate whether this is BC or AD (enter AD or BC): ? AD"},
               result,
               {"Do you want to input another date? (Y/N)? N"},
               closing})},
      // 40 columns: a row filled to its end runs on into the next one, a
      // question, an answer typed across the wrap and the stars alike.
      {"wrapped rows as one line",
       1,
       Typing::whenAsked,
       {"G", "29", "2", "1900", "BC", "N"},
       {"THE DAYCOUNT-MASTER (version 1.1)",
        "This program allows you to convert a Julian date into a Gregorian",
        "date, or the reverse.",
        "Do you want to enter a Julian date or a",
        "Gregorian date? Type J or G: ?",
        "G",
        "Day of the month (number, 1 to 31): ?",
        "29",
        "Month (number, 1 to 12): ?",
        "2",
        "Year AD or BC (number, 1 to 4800): ?",
        "1900",
        "Indicate whether this is BC or AD (enter AD or BC): ?",
        "BC",
        stars,
        "Gregorian (d/m/y)    29 - 2 - 1900  BC",
        " is",
        "Julian (d/m/y)  17 - 3 - 1900  BC",
        "(Julian Day number is  1027524 )",
        stars,
        "Do you want to input another date? (Y/N)?",
        "N",
        "Goodbye!",
        "Please send any suggestions to: daycount@example.org (daycount maintainers)"}},
      {"the error report at the end",
       3,
       Typing::whenAsked,
       {"J", "1E100"},
       joined({opening,
               {"Do you want to enter a Julian date or a Gregorian date? Type J or G: ?", "J",
                "Day of the month (number, 1 to 31): ?", "1E100", "Error 6 at pgm-ctr: 172"}})},
      {"a retry: the rejected answer, the report, the question again",
       3,
       Typing::whenAsked,
       {"X", "J", "1", "1", "2000", "AD", "N"},
       joined({opening,
               {"Do you want to enter a Julian date or a Gregorian date? Type J or G: ?", "X",
                "Error! Retry please:"},
               askedConversion})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spokenRun(c.mode, c.typing, c.answers), c.spoken) << c.what;
  }
}

// Past the window's height the rows leave by scrolling: typed ahead, every
// one is spoken as it leaves, none twice, none lost; the lines are the
// transcript's, blank rows left out.
TEST(SpokenDialogue, scrolledRowsAreTheTranscriptsLines) {
  std::vector<std::string_view> answers;
  for (int round = 0; round < 5; ++round) {
    for (const std::string_view answer : {"J", "1", "1", "2000", "AD", "Y"})
      answers.push_back(answer);
  }
  answers.push_back("Q");
  answers.push_back("G");
  for (const Typing typing : {Typing::ahead, Typing::whenAsked}) {
    std::vector<std::string> expected = testing::runProgram(answers).transcript;
    std::erase(expected, std::string());
    std::vector<std::string> spoken = spokenRun(3, typing, answers);
    if (typing == Typing::whenAsked) {
      // Asked one by one, a question and its answer are two lines: joined back.
      std::vector<std::string> rows;
      for (const std::string& line : spoken) {
        if (!rows.empty() && rows.back().ends_with("?")) {
          rows.back() += " " + line;
        } else {
          rows.push_back(line);
        }
      }
      spoken = rows;
    }
    EXPECT_EQ(spoken, expected) << (typing == Typing::ahead ? "ahead" : "when asked");
  }
}

// Lines that nobody took wait, the last ones only.
TEST(SpokenDialogue, keepsTheLastLinesOfALongRun) {
  MachineAnswers machine;
  SpeakingPlatform host(machine, Typing::ahead);
  host.taking = false;
  for (int round = 0; round < 40; ++round) {
    for (const std::string_view answer : {"J", "1", "1", "2000", "AD", "Y"}) host.typeLine(answer);
  }
  host.typeLine("J");
  runDaycount(host);
  host.dialogue.runEnded(host);
  const std::vector<std::string> lines = host.dialogue.takeLines();
  ASSERT_EQ(lines.size(), SpokenDialogue::keptLines);
  EXPECT_EQ(lines.back(), "Day of the month (number, 1 to 31): ?");
  EXPECT_TRUE(host.dialogue.takeLines().empty());
}

}  // namespace
}  // namespace daycount::platform
