// The built program on a real terminal (tmux) under what users and systems do
// to it: the fatal signals sent from outside in the middle of a question, and
// a terminal resized over and over, to sizes far smaller and larger than the
// grid, while keys keep coming. Skips where tmux is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/questionTexts.h"
#include "tests/support/tmuxRun.h"

namespace daycount {
namespace {

using namespace daycount::testing;

// Each signal arrives in another state of the line editor: keys typed, a
// key taken back, an answer wrapped onto the next row. Each time the terminal
// gets its mode back, the screen keeps what was typed, the cursor is shown,
// and the program dies of the signal.
TEST(TerminalHostile, FatalSignalsGiveTheTerminalBack) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  struct Case {
    int signal;
    std::string typed;
    std::string answer;  // what the editor holds of it
  };
  const Case cases[] = {
      {SIGTERM, "12", "12"},
      {SIGHUP, "45\x7f", "4"},
      {SIGINT, std::string(49, '7'), std::string(49, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    TmuxRun run;
    run.waitForRow(6, calendarQuestion);
    run.type("J");
    run.press("Enter");
    run.waitForRow(7, dayQuestion);
    run.type(c.typed);
    const std::string shownRow7 = (dayQuestion + c.answer).substr(0, 80);
    run.waitForRow(7, shownRow7);
    ASSERT_EQ(::kill(run.programPid(), c.signal), 0);
    const Pane ended = run.waitForText("PANE-DONE");
    EXPECT_EQ(run.file("status"), std::to_string(128 + c.signal) + "\n");
    EXPECT_FALSE(run.file("before").empty());
    EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
    EXPECT_EQ(ended.rows[6].substr(0, shownRow7.size()), shownRow7) << ended.text();
    EXPECT_TRUE(ended.cursorVisible);
  }
}

// Forty keys, each followed by a resize; the sizes go down to a single cell
// and up past the grid. At 80 x 25 again the grid is whole and the answer
// holds every key, and the session goes on to its normal end.
TEST(TerminalHostile, ResizedManyTimesWhileTypingLosesNoKey) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  const std::vector<std::pair<int, int>> sizes = {{20, 10}, {1, 1},   {120, 50}, {79, 24},
                                                  {40, 25}, {80, 2},  {3, 30},   {200, 60},
                                                  {80, 25}, {60, 12}, {81, 26},  {2, 2}};
  TmuxRun run;
  run.waitForRow(6, calendarQuestion);
  const std::string typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    run.type(typed.substr(i, 1));
    const auto [columns, rows] = sizes[i % sizes.size()];
    run.tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  run.tmux("resize-window -x 80 -y 25");
  // 71 cells of question and 40 of answer: the answer wraps after 9. Waited
  // for as a whole: until the last redraw arrives, the pane may still show a
  // draw made for an earlier size.
  const std::string row6 = calendarQuestion + typed.substr(0, 9);
  const std::string row7 = typed.substr(9);
  const Pane whole = run.waitFor("the whole grid again", [&](const Pane& p) {
    return p.rows[0] == "THE DAYCOUNT-MASTER (version 1.1)" && p.rows[5] == row6 &&
           p.rows[6] == row7 && p.cursorVisible && p.cursorRow == 7 && p.cursorColumn == 32;
  });
  EXPECT_EQ(whole.rows[5], row6) << whole.text();
  EXPECT_EQ(whole.rows[6], row7) << whole.text();

  run.press("Enter");
  run.waitForText("Error! Retry please:");
  for (const char* answer : {"J", "1", "1", "2000", "AD", "N"}) {
    run.type(answer);
    run.press("Enter");
  }
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_TRUE(ended.shows("Julian (d/m/y)    1 - 1 - 2000  AD is")) << ended.text();
  EXPECT_TRUE(ended.shows("Goodbye!")) << ended.text();
  EXPECT_EQ(run.file("status"), "0\n");
  EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
}

}  // namespace
}  // namespace daycount
