// The built program on a real terminal, for the terminal tests: tmux runs it
// in a pane of a server of its own (80 x 25 unless the test asks for another size), the test types
// into the pane and reads the pane back, waiting each time for what the program must show (never
// for a fixed time). tmuxMissing() tells a test to skip.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace daycount::testing {

inline std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string commandOutput(const std::string& command) {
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

inline std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline bool tmuxMissing() {
  return std::system("tmux -V > /dev/null 2>&1 && bash --version > /dev/null 2>&1") != 0;
}

struct Pane {
  std::vector<std::string> rows;  // the pane's rows, trailing blanks dropped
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

// One tmux server of its own, one pane (80 x 25, or `columns` x `rows`) running the program through
// a small job-control script (as an interactive shell runs it: in a process group of its own, in
// the foreground) that keeps the pane's terminal mode before, while stopped and after, and the exit
// status, in files. A stopped program is continued with fg once the file "go" exists. Every byte
// written to the pane is kept (sent()). `leftover`, when given, is printed to the terminal before
// the program starts and while it is stopped, as another program might leave the terminal.
class TmuxRun {
 public:
  explicit TmuxRun(const std::string& leftover = "", int columns = 80, int rows = 25)
      : rows_(rows) {
    char pattern[] = "/tmp/daycount-tmux-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    // A server of its own for each run: a server told to end a moment ago may
    // still be taking connections on the old socket.
    static int runs = 0;
    socket_ = "daycount-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    std::ofstream script(directory_ + "/run.sh");
    // The trap keeps the script going when the program dies of SIGINT (bash
    // would follow it otherwise); the program still starts with SIGINT's
    // default action, as a trap is not inherited.
    script << "set -m\n"
           << "trap : INT\n"
           << "cd " << shellQuoted(directory_) << "\n"
           << "while [ ! -e start ]; do sleep 0.01; done\n"
           << "stty -g > before\n"
           << "printf %s " << shellQuoted(leftover) << "\n"
           << shellQuoted(DAYCOUNT_BINARY) << "\n"
           << "status=$?\n"
           << "if [ $status = 148 ]; then\n"  // stopped by SIGTSTP
           << "  stty -g > stopped; printf PANE-STOPPED%s " << shellQuoted(leftover) << "\n"
           << "  while [ ! -e go ]; do sleep 0.02; done\n"
           << "  fg > /dev/null; status=$?\n"
           << "fi\n"
           << "echo $status > status\n"
           << "stty -g > after\n"
           << "printf PANE-DONE\n"
           << "exec sleep 600\n";
    script.close();
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " +
         shellQuoted("exec bash --norc --noprofile " + shellQuoted(directory_ + "/run.sh")));
    tmux("pipe-pane -o " + shellQuoted("cat >> " + shellQuoted(directory_ + "/sent")));
    std::ofstream(directory_ + "/start").close();
  }
  ~TmuxRun() {
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string tmux(const std::string& arguments) const {
    return commandOutput("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  void type(const std::string& text) const { tmux("send-keys -l " + shellQuoted(text)); }
  void press(const std::string& key) const { tmux("send-keys " + key); }
  // `text` pasted at once, its line ends as Enter.
  void paste(const std::string& text) const {
    std::ofstream(directory_ + "/paste", std::ios::binary) << text;
    tmux("load-buffer " + shellQuoted(directory_ + "/paste"));
    tmux("paste-buffer");
  }

  // The pane's rows with their attributes and character sets as escape sequences.
  std::string styled() const { return tmux("capture-pane -p -e"); }

  Pane pane() const {
    Pane pane;
    std::istringstream rows(tmux("capture-pane -p"));
    for (std::string row; std::getline(rows, row);) {
      pane.rows.push_back(withoutTrailingBlanks(row));
    }
    pane.rows.resize(static_cast<std::size_t>(rows_));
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
  // Every byte written to the pane so far.
  std::string sent() const { return file("sent"); }
  void letContinue() const { std::ofstream(directory_ + "/go").close(); }

 private:
  int rows_;
  std::string directory_;
  std::string socket_;
};

}  // namespace daycount::testing
