// The built program on a real terminal: tmux runs it in an 80 x 25 pane, the
// test types into the pane and reads the pane back, waiting each time for
// what the program must show (never for a fixed time). Skips where tmux is
// missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/questionTexts.h"
#include "tests/support/runBinary.h"
#include "tests/support/tmuxRun.h"

namespace daycount {
namespace {

using namespace daycount::testing;

// The program at the day question, `calendar` answered and `day` typed and shown.
Pane answerCalendarAndTypeDay(const TmuxRun& run, const std::string& calendar,
                              const std::string& day) {
  run.waitForRow(6, calendarQuestion);
  run.type(calendar);
  run.press("Enter");
  run.waitForRow(7, dayQuestion);
  run.type(day);
  return run.waitForRow(7, std::string(dayQuestion) + day);
}

TEST(TerminalTmux, WholeConversionWithEditingKeysAndTheTerminalGivenBack) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  TmuxRun run;
  // Each answer's row, and the keys are sent one editing step at a time, each
  // seen on the screen before the next (a lone Esc counts only once nothing
  // follows it within 50 ms).
  run.waitForRow(6, calendarQuestion);
  run.type("J");
  run.waitForRow(6, std::string(calendarQuestion) + "J");
  run.press("Enter");
  run.waitForRow(7, dayQuestion);
  run.type("12");
  run.waitForRow(7, std::string(dayQuestion) + "12");
  run.press("BSpace");
  run.waitForRow(7, std::string(dayQuestion) + "1");
  run.press("Enter");
  run.waitForRow(8, monthQuestion);
  run.type("3");
  run.waitForRow(8, std::string(monthQuestion) + "3");
  run.press("Left");
  run.waitForRow(8, monthQuestion);  // the 3 erased
  run.type("1");
  run.waitForRow(8, std::string(monthQuestion) + "1");
  run.press("Enter");
  run.waitForRow(9, yearQuestion);
  run.type("1999");
  run.waitForRow(9, std::string(yearQuestion) + "1999");
  run.press("Escape");
  run.waitForRow(9, yearQuestion);  // the whole answer erased
  run.type("2000");
  run.waitForRow(9, std::string(yearQuestion) + "2000");
  run.press("Enter");
  run.waitForRow(10, eraQuestion);
  run.type("AD");
  run.press("Enter");
  const Pane asked = run.waitForRow(19, againQuestion);

  const std::vector<std::string> expected = {
      "THE DAYCOUNT-MASTER (version 1.1)",
      "",
      "This program allows you to convert a Julian date into a Gregorian",
      "date, or the reverse.",
      "",
      std::string(calendarQuestion) + "J",
      std::string(dayQuestion) + "1",
      std::string(monthQuestion) + "1",
      std::string(yearQuestion) + "2000",
      std::string(eraQuestion) + "AD",
      "",
      "",
      "************************************************",
      "Julian (d/m/y)    1 - 1 - 2000  AD is",
      "Gregorian (d/m/y)  14 - 1 - 2000  AD",
      "(Julian Day number is  2451558 )",
      "************************************************",
      "",
      "Do you want to input another date? (Y/N)?",
      "",
      "",
      "",
      "",
      "",
      ""};
  EXPECT_EQ(asked.rows, expected) << asked.text();
  EXPECT_TRUE(asked.cursorVisible);
  EXPECT_EQ(asked.cursorRow, 19);
  EXPECT_EQ(asked.cursorColumn, 43);

  run.type("N");
  run.press("Enter");
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_EQ(ended.rows[20], "Goodbye!");
  EXPECT_EQ(ended.rows[21].rfind("Please send any suggestions to: ", 0), 0u);
  EXPECT_EQ(ended.rows[22], "PANE-DONE") << "the shell writes on where the program's cursor stood";
  EXPECT_TRUE(ended.cursorVisible);
  EXPECT_EQ(run.file("status"), "0\n");
  EXPECT_FALSE(run.file("before").empty());
  EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
}

TEST(TerminalTmux, SigtermDuringAQuestionGivesTheTerminalBack) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  TmuxRun run;
  answerCalendarAndTypeDay(run, "G", "2");
  ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "143\n") << "death by SIGTERM";
  EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
  // The screen kept; what the shell writes next (its note of the signal)
  // starts on the row after the program's cursor.
  EXPECT_EQ(ended.rows[6], std::string(dayQuestion) + "2") << ended.text();
  EXPECT_FALSE(ended.rows[7].empty()) << ended.text();
  EXPECT_TRUE(ended.cursorVisible);
}

// However the run ends, the shell goes on in column 1 of a row of its own
// (PANE-DONE is the shell's), and the terminal had the PC's underline cursor
// while an answer was typed and its own shape back at the end.
TEST(TerminalTmux, EveryEndLeavesTheShellARowOfItsOwnAndTheCursorShapeBack) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  struct Case {
    const char* what;
    std::string shrunk;                // resize-window's size during the run, if any
    std::vector<std::string> answers;  // after J
    int signal;                        // sent after the answers, or 0
    int shellRow;                      // where the shell's next output starts (from 1)
    std::string rowAbove;              // how the row above it starts
  };
  const std::string calendarRow = std::string(calendarQuestion) + "J";
  const Case cases[] = {
      {"normal end", "", {"1", "1", "2000", "AD", "N"}, 0, 23, "Please send any suggestions"},
      {"run-time error", "", {"1E100"}, 0, 10, "Error 6 at pgm-ctr: "},
      // The view holds the cursor's row: the error report stays in sight.
      {"run-time error, window shrunk", "-x 60 -y 7", {"1E100"}, 0, 7, "Error 6 at pgm-ctr: "},
      {"SIGTERM", "", {}, SIGTERM, 8, std::string(dayQuestion) + "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxRun run;
    run.waitForRow(6, calendarQuestion);
    run.type("J");
    run.press("Enter");
    run.waitForRow(7, dayQuestion);
    if (!c.shrunk.empty()) {
      run.tmux("resize-window " + c.shrunk);
      run.waitFor("the pane shrunk", [&](const Pane&) {
        return run.tmux("display -p '#{pane_width}x#{pane_height}'") == "60x7\n";
      });
    }
    for (const std::string& answer : c.answers) {
      run.type(answer);
      run.press("Enter");
    }
    if (c.signal != 0) {
      run.type("2");
      run.waitForRow(7, std::string(dayQuestion) + "2");
      ASSERT_EQ(::kill(run.programPid(), c.signal), 0);
    }
    const Pane ended = run.waitForText("PANE-DONE");
    const std::string& shellRow = ended.rows[c.shellRow - 1];
    if (c.signal == 0) {
      EXPECT_EQ(shellRow, "PANE-DONE") << "from column 1, on a row cleared\n" << ended.text();
    } else {
      EXPECT_FALSE(shellRow.empty()) << "the shell's note of the signal\n" << ended.text();
      EXPECT_EQ(ended.rows[c.shellRow - 2], c.rowAbove) << "nothing after the program's cursor";
    }
    EXPECT_EQ(ended.rows[c.shellRow - 2].rfind(c.rowAbove, 0), 0u) << ended.text();
    const std::string sent = run.sent();
    const std::size_t underline = sent.rfind("\x1b[3 q");
    EXPECT_NE(underline, std::string::npos) << "no underline cursor asked for";
    EXPECT_NE(sent.find("\x1b[0 q", underline == std::string::npos ? 0 : underline),
              std::string::npos)
        << "the cursor's shape not given back";
  }
}

TEST(TerminalTmux, ResizeAndSuspendRedrawTheGrid) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  TmuxRun run;
  const std::string calendarRow = std::string(calendarQuestion) + "J";
  const std::string dayRow = std::string(dayQuestion) + "1";
  run.waitForRow(6, calendarQuestion);
  run.type("J");
  run.press("Enter");
  run.waitForRow(7, dayQuestion);
  run.type("1");
  run.waitForRow(7, dayRow);

  // Narrower: the top-left part of the grid; wide again: the whole grid.
  run.tmux("resize-window -x 50 -y 25");
  run.waitForRow(6, calendarRow.substr(0, 50));
  run.tmux("resize-window -x 80 -y 25");
  const Pane wide = run.waitForRow(6, calendarRow);
  EXPECT_EQ(wide.rows[6], dayRow);
  EXPECT_TRUE(wide.cursorVisible);
  EXPECT_EQ(wide.cursorRow, 7);
  EXPECT_EQ(wide.cursorColumn, 40);

  // Stopped: the terminal has its own mode back; continued: raw mode and the
  // grid drawn whole again (the shell's note is gone).
  ASSERT_EQ(::kill(run.programPid(), SIGTSTP), 0);
  run.waitForText("PANE-STOPPED");
  EXPECT_EQ(run.file("stopped"), run.file("before"));
  run.letContinue();
  const Pane continued = run.waitFor("the grid drawn again", [&](const Pane& p) {
    return p.rows[6] == dayRow && !p.shows("PANE-STOPPED");
  });
  EXPECT_TRUE(continued.cursorVisible);
  EXPECT_EQ(continued.cursorColumn, 40);
  run.type("5");  // no line buffering: the key arrives alone
  run.waitForRow(7, dayRow + "5");

  ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
  run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "143\n");
  EXPECT_EQ(run.file("after"), run.file("before"));
}

// The transcript's lines of `answers` in pipe mode.
std::vector<std::string> pipeTranscript(const std::string& answers) {
  std::vector<std::string> lines;
  std::istringstream transcript(runBinary({}, answers).standardOutput);
  for (std::string line; std::getline(transcript, line);) lines.push_back(line);
  return lines;
}

// An 80 x 24 terminal, the size of most terminal windows, runs the README's
// session in mode 3 and shows rows 1 to 24 of its screen: the screen the pipe
// transcript ends with, the shell going on below its last line.
TEST(TerminalTmux, TwentyFourRowsShowTheWholeSession) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  const std::vector<std::string> transcript = pipeTranscript("J\n1\n1\n2000\nAD\nN\n");
  ASSERT_EQ(transcript.size(), 22u) << "a screen that never scrolled";
  TmuxRun run("", 80, 24);
  run.waitForRow(6, calendarQuestion);
  for (const char* answer : {"J", "1", "1", "2000", "AD", "N"}) {
    run.type(answer);
    run.press("Enter");
  }
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "0\n");
  std::vector<std::string> expected = transcript;
  expected.push_back("PANE-DONE");
  expected.resize(24);
  EXPECT_EQ(ended.rows, expected) << ended.text();
}

// An 80 x 8 terminal follows the cursor: while the fifth answer is typed its
// last row holds the era question (the grid's row 10) and the typed text, the
// cursor behind it; at the end the closing line is in view, and the shell
// goes on on a row of its own below it.
TEST(TerminalTmux, EightRowsKeepTheCursorsRowInView) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  const std::vector<std::string> transcript = pipeTranscript("J\n1\n1\n2000\nAD\nN\n");
  TmuxRun run("", 80, 8);
  run.waitForRow(6, calendarQuestion);
  for (const char* answer : {"J", "1", "1", "2000"}) {
    run.type(answer);
    run.press("Enter");
  }
  run.type("AD");
  const Pane typing = run.waitForRow(8, std::string(eraQuestion) + "AD");
  const std::vector<std::string> rows3to10(transcript.begin() + 2, transcript.begin() + 10);
  EXPECT_EQ(typing.rows, rows3to10) << typing.text();
  EXPECT_TRUE(typing.cursorVisible);
  EXPECT_EQ(typing.cursorRow, 8);
  EXPECT_EQ(typing.cursorColumn, static_cast<int>(eraQuestion.size()) + 3);

  run.press("Enter");
  run.type("N");
  run.press("Enter");
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "0\n");
  EXPECT_EQ(run.file("after"), run.file("before"));
  std::vector<std::string> expected(transcript.end() - 7, transcript.end());
  expected.push_back("PANE-DONE");
  EXPECT_EQ(ended.rows, expected) << ended.text();
}

// The terminal's own interrupt and quit keys end the program as their signals
// do, within a second: the screen kept, the terminal's mode given back, the
// shell going on in a row of its own, and death by that signal.
TEST(TerminalTmux, InterruptAndQuitKeysEndTheProgram) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT's default action would dump one
  struct Case {
    const char* key;
    const char* status;
  };
  for (const Case& c : {Case{"C-c", "130\n"}, Case{"'C-\\'", "131\n"}}) {
    SCOPED_TRACE(c.key);
    TmuxRun run;
    answerCalendarAndTypeDay(run, "J", "2");
    const auto pressed = std::chrono::steady_clock::now();
    run.press(c.key);
    const Pane ended =
        run.waitFor("the program ended", [&](const Pane&) { return !run.file("status").empty(); });
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1));
    const Pane done = run.waitForText("PANE-DONE");
    EXPECT_EQ(run.file("status"), c.status) << "death by the key's signal";
    EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
    EXPECT_EQ(ended.rows[5], std::string(calendarQuestion) + "J") << ended.text();
    EXPECT_EQ(ended.rows[6], std::string(dayQuestion) + "2") << ended.text();
    // The shell's next output (its note of the signal, or PANE-DONE) from the next row on.
    EXPECT_EQ(done.rows[6], std::string(dayQuestion) + "2") << done.text();
    EXPECT_FALSE(done.rows[7].empty()) << done.text();
  }
}

// The suspend key stops the program and gives the terminal back; fg brings
// the same screen back, and the program takes keys again.
TEST(TerminalTmux, SuspendKeyStopsAndFgBringsTheSameScreenBack) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  TmuxRun run;
  const Pane before = answerCalendarAndTypeDay(run, "G", "3");
  run.press("C-z");
  run.waitForText("PANE-STOPPED");
  EXPECT_EQ(run.file("stopped"), run.file("before")) << "the terminal's own mode while stopped";
  run.letContinue();
  const Pane back =
      run.waitFor("the screen drawn again", [&](const Pane& p) { return p.rows == before.rows; });
  EXPECT_EQ(back.rows, before.rows) << back.text();
  EXPECT_EQ(back.cursorRow, before.cursorRow);
  EXPECT_EQ(back.cursorColumn, before.cursorColumn);
  EXPECT_TRUE(back.cursorVisible);
  run.type("1");
  run.waitForRow(7, std::string(dayQuestion) + "31");
  ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
  run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("after"), run.file("before"));
}

// Keys pasted far faster than the terminal is drawn: the screen after the
// burst is the one the same answers leave in pipe mode.
TEST(TerminalTmux, PastedConversionsEndOnTheSameScreen) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  std::string answers;
  for (int i = 1; i <= 400; ++i) {
    answers += std::string(i % 2 ? "J" : "g") + "\n" + std::to_string(1 + i % 28) + "\n" +
               std::to_string(1 + i % 12) + "\n" + std::to_string(i * 11) + "\n" +
               (i % 3 ? "AD" : "bc") + "\n" + (i < 400 ? "Y" : "N") + "\n";
  }
  const BinaryRun piped = runBinary({}, answers);
  std::vector<std::string> transcript;
  std::istringstream lines(piped.standardOutput);
  for (std::string line; std::getline(lines, line);) transcript.push_back(line);

  TmuxRun run;
  run.waitForRow(6, calendarQuestion);
  run.paste(answers);
  const Pane ended = run.waitForText("PANE-DONE");
  int shown = 0;  // the program's rows: those above the shell's
  while (shown < 25 && ended.rows[shown].find("PANE-DONE") == std::string::npos) ++shown;
  ASSERT_LE(static_cast<std::size_t>(shown), transcript.size());
  const std::vector<std::string> expected(transcript.end() - shown, transcript.end());
  const std::vector<std::string> rows(ended.rows.begin(), ended.rows.begin() + shown);
  EXPECT_EQ(rows, expected) << ended.text();
  EXPECT_EQ(expected.back().rfind("Please send any suggestions", 0), 0u);
}

// What another program may leave in the terminal: attributes and the line-
// drawing set in G0, that set in G1 shifted in, a scroll region with origin
// mode, insert mode, no autowrap. Printed before the start and again while
// the program is stopped, each changes nothing of what the screen shows,
// attributes included, at the start and after SIGCONT.
TEST(TerminalTmux, LeftoverTerminalStateChangesNothingShown) {
  if (tmuxMissing()) GTEST_SKIP() << "tmux or bash is not installed: the terminal runs are skipped";
  const std::string calendarRow = std::string(calendarQuestion) + "J";
  const auto answered = [&](TmuxRun& run) {
    run.waitForRow(6, calendarQuestion);
    run.type("J");
    return run.waitForRow(6, calendarRow);
  };
  std::string expected;
  Pane normal;
  {
    TmuxRun run;
    normal = answered(run);
    expected = run.styled();
  }
  const std::string leftovers[] = {"\x1b[1;5;7;31;42m\x1b(0", "\x1b)0\x0e", "\x1b[5;10r\x1b[?6h",
                                   "\x1b[4h", "\x1b[?7l"};
  for (const std::string& leftover : leftovers) {
    SCOPED_TRACE(::testing::PrintToString(leftover));
    TmuxRun run(leftover);
    const Pane started = answered(run);
    EXPECT_EQ(run.styled(), expected);
    EXPECT_EQ(started.cursorRow, normal.cursorRow);
    EXPECT_EQ(started.cursorColumn, normal.cursorColumn);

    ASSERT_EQ(::kill(run.programPid(), SIGTSTP), 0);
    run.waitForText("PANE-STOPPED");
    run.letContinue();
    const Pane continued = run.waitFor("the grid drawn again", [&](const Pane& p) {
      return p.rows[5] == calendarRow && !p.shows("PANE-STOPPED");
    });
    EXPECT_EQ(run.styled(), expected) << "after SIGCONT";
    EXPECT_EQ(continued.cursorColumn, normal.cursorColumn);
    ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
    run.waitForText("PANE-DONE");
  }
}

}  // namespace
}  // namespace daycount
