// The built program on a real terminal: tmux runs it in an 80 x 25 pane, the
// test types into the pane and reads the pane back, waiting each time for
// what the program must show (never for a fixed time). Skips where tmux is
// missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace daycount {
namespace {

std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, n);
    }
    ::pclose(pipe);
  }
  return output;
}

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool tmuxMissing() {
  return std::system("tmux -V > /dev/null 2>&1 && bash --version > /dev/null 2>&1") != 0;
}

struct Pane {
  std::vector<std::string> rows;  // the 25 rows, trailing blanks dropped
  int cursorRow = 0;              // from 1
  int cursorColumn = 0;
  bool cursorVisible = false;

  bool shows(const std::string& text) const {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string text() const {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
  }
};

// One tmux server of its own, one 80 x 25 pane running the program through a
// small job-control script (as an interactive shell runs it: in a process
// group of its own, in the foreground) that keeps the pane's terminal mode
// before, while stopped and after, and the exit status, in files. A stopped
// program is continued with fg once the file "go" exists.
class TmuxRun {
 public:
  TmuxRun() {
    char pattern[] = "/tmp/daycount-tmux-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    socket_ = "daycount-test-" + std::to_string(::getpid());
    std::ofstream script(directory_ + "/run.sh");
    script << "set -m\n"
           << "cd " << shellQuoted(directory_) << "\n"
           << "stty -g > before\n"
           << shellQuoted(DAYCOUNT_BINARY) << "\n"
           << "status=$?\n"
           << "if [ $status = 148 ]; then\n"  // stopped by SIGTSTP
           << "  stty -g > stopped; printf PANE-STOPPED\n"
           << "  while [ ! -e go ]; do sleep 0.02; done\n"
           << "  fg > /dev/null; status=$?\n"
           << "fi\n"
           << "echo $status > status\n"
           << "stty -g > after\n"
           << "printf PANE-DONE\n"
           << "exec sleep 600\n";
    script.close();
    tmux("-f /dev/null new-session -d -x 80 -y 25 " +
         shellQuoted("exec bash --norc --noprofile " + shellQuoted(directory_ + "/run.sh")));
  }
  ~TmuxRun() {
    tmux("kill-server");
    std::system(("rm -rf " + shellQuoted(directory_)).c_str());
  }

  std::string tmux(const std::string& arguments) const {
    return commandOutput("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  void type(const std::string& text) const { tmux("send-keys -l " + shellQuoted(text)); }
  void press(const std::string& key) const { tmux("send-keys " + key); }

  Pane pane() const {
    Pane pane;
    std::istringstream rows(tmux("capture-pane -p"));
    for (std::string row; std::getline(rows, row);) {
      pane.rows.push_back(withoutTrailingBlanks(row));
    }
    pane.rows.resize(25);
    std::istringstream(tmux("display -p '#{cursor_y} #{cursor_x} #{cursor_flag}'")) >>
        pane.cursorRow >> pane.cursorColumn >> pane.cursorVisible;
    ++pane.cursorRow;
    ++pane.cursorColumn;
    return pane;
  }

  // Waits until the pane satisfies `ready`; fails after thirty seconds.
  Pane waitFor(const std::string& what, const std::function<bool(const Pane&)>& ready) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Pane now = pane();
    while (!ready(now)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "never shown: " << what << "\n" << now.text();
        return now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      now = pane();
    }
    return now;
  }
  Pane waitForText(const std::string& text) const {
    return waitFor(text, [&](const Pane& p) { return p.shows(text); });
  }
  Pane waitForRow(int row, const std::string& text) const {
    return waitFor("row " + std::to_string(row) + " reading \"" + text + "\"",
                   [&](const Pane& p) { return p.rows[row - 1] == withoutTrailingBlanks(text); });
  }

  // The program's process: the child of the pane's shell.
  pid_t programPid() const {
    const std::string shell = tmux("display -p '#{pane_pid}'");
    return static_cast<pid_t>(
        std::stol(commandOutput("ps -o pid= --ppid " + std::to_string(std::stol(shell)))));
  }

  std::string file(const std::string& name) const { return fileText(directory_ + "/" + name); }
  void letContinue() const { std::ofstream(directory_ + "/go").close(); }

 private:
  std::string directory_;
  std::string socket_;
};

const char* const calendarQuestion =
    "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? ";
const char* const dayQuestion = "Day of the month (number, 1 to 31): ? ";
const char* const monthQuestion = "Month (number, 1 to 12): ? ";
const char* const yearQuestion = "Year AD or BC (number, 1 to 4800): ? ";
const char* const eraQuestion = "Indicate whether this is BC or AD (enter AD or BC): ? ";
const char* const againQuestion = "Do you want to input another date? (Y/N)? ";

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
  run.waitForRow(6, calendarQuestion);
  run.type("G");
  run.press("Enter");
  run.waitForRow(7, dayQuestion);
  run.type("2");
  run.waitForRow(7, std::string(dayQuestion) + "2");
  ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
  const Pane ended = run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "143\n") << "death by SIGTERM";
  EXPECT_EQ(run.file("after"), run.file("before")) << "the terminal's mode given back";
  // The screen kept; what the shell writes next (its note of the signal)
  // starts at the program's cursor.
  const std::string answered = std::string(dayQuestion) + "2";
  EXPECT_EQ(ended.rows[6].substr(0, answered.size()), answered) << ended.text();
  EXPECT_GT(ended.rows[6].size(), answered.size()) << ended.text();
  EXPECT_TRUE(ended.cursorVisible);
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
  const Pane continued = run.waitForRow(7, dayRow);
  EXPECT_FALSE(continued.shows("PANE-STOPPED")) << continued.text();
  EXPECT_TRUE(continued.cursorVisible);
  EXPECT_EQ(continued.cursorColumn, 40);
  run.type("5");  // no line buffering: the key arrives alone
  run.waitForRow(7, dayRow + "5");

  ASSERT_EQ(::kill(run.programPid(), SIGTERM), 0);
  run.waitForText("PANE-DONE");
  EXPECT_EQ(run.file("status"), "143\n");
  EXPECT_EQ(run.file("after"), run.file("before"));
}

}  // namespace
}  // namespace daycount
