// The built program on a pseudo-terminal whose other side never reads, as a
// stalled connection or a hung terminal emulator leaves it: once the output
// can go nowhere, SIGTERM must still end the program, give the terminal its
// mode back and let it die of the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/programCommand.h"
#include "tests/support/terminalMode.h"

namespace daycount {
namespace {

using testing::sameMode;

// The bytes the process has written so far (its "wchar"), nullopt where the
// system does not tell.
std::optional<long long> bytesWritten(pid_t process) {
  std::ifstream io("/proc/" + std::to_string(process) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    io >> value;
    if (name == "wchar:") return value;
  }
  return std::nullopt;
}

// The process's state letter in /proc ('T': stopped), 0 where it cannot be read.
char processState(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? 0 : line[nameEnd + 2];
}

// Waits, at most `limit`, for `done`; true when it came.
template <typename Condition>
bool waitUntil(std::chrono::milliseconds limit, Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::poll(nullptr, 0, 5);
  }
  return true;
}

void setSize(int master, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master, TIOCSWINSZ, &size);
}

// Two answers of 255 characters, the first rejected, and then resizes, each
// drawing the whole grid again, until the terminal, whose master side nobody
// reads, takes no more of `program`'s output (the signal handler's byte to its
// wake-up pipe is no draw). False when it went on taking it.
bool stallTerminal(int master, pid_t program) {
  const std::string keys = std::string(255, 'x') + "\r" + std::string(255, 'y');
  if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
  for (int resize = 0; resize < 200; ++resize) {
    const long long written = bytesWritten(program).value_or(0);
    setSize(master, resize % 2 == 0 ? 100 : 80, resize % 2 == 0 ? 30 : 25);
    if (!waitUntil(std::chrono::milliseconds(500),
                   [&] { return bytesWritten(program).value_or(0) > written + 64; })) {
      return true;
    }
  }
  return false;
}

// A pseudo-terminal's master side, its slave ready to open, at 80 x 25; -1 when none.
int openMaster() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return -1;
  }
  setSize(master, 80, 25);
  return master;
}

TEST(StalledTerminal, SigtermEndsTheProgramWhileItsOutputIsBlocked) {
  const int master = openMaster();
  ASSERT_GE(master, 0);
  const std::string slaveName = ::ptsname(master);
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own with the pseudo-terminal as its controlling
    // terminal, so that a size change sends it SIGWINCH.
    ::setsid();
    const int terminal = ::open(slaveName.c_str(), O_RDWR);
    if (terminal < 0) ::_exit(127);
    for (int fd = 0; fd < 3; ++fd) ::dup2(terminal, fd);
    ::signal(SIGTERM, SIG_DFL);
    testing::execProgram();
    ::_exit(127);
  }
  const auto ended = [&](int& status) { return ::waitpid(child, &status, WNOHANG) == child; };
  int status = 0;

  ASSERT_TRUE(waitUntil(std::chrono::seconds(10), [&] {
    termios now{};
    return ::tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) == 0;
  })) << "the program never put the terminal into raw mode";
  if (!bytesWritten(child)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    GTEST_SKIP() << "/proc/<pid>/io is not readable here: the stall cannot be seen";
  }
  ASSERT_TRUE(stallTerminal(master, child)) << "the terminal went on taking the output";

  ASSERT_EQ(::kill(child, SIGTERM), 0);
  const bool endedInTime = waitUntil(std::chrono::seconds(5), [&] { return ended(status); });
  if (!endedInTime) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(endedInTime) << "SIGTERM did not end the program while its output was blocked";
  EXPECT_TRUE(endedInTime && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "status " << status;
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(endedInTime && sameMode(before, after)) << "the terminal's mode not given back";
  ::close(slave);
  ::close(master);
}

// The program as a job of a shell with job control runs it: a parent in the
// same session (so that its process group is not orphaned and a stop really
// stops it), in a process group of its own in the terminal's foreground. The
// parent reports on `report`: the program's process id, then "S" for every
// stop it sees, then "E" when the program ended.
pid_t startAsJob(const std::string& slaveName, int report) {
  const pid_t parent = ::fork();
  if (parent != 0) return parent;
  ::setsid();
  const int terminal = ::open(slaveName.c_str(), O_RDWR);
  if (terminal < 0) ::_exit(127);
  ::signal(SIGTTOU, SIG_IGN);
  const pid_t program = ::fork();
  if (program == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(terminal, ::getpgrp());
    for (int fd = 0; fd < 3; ++fd) ::dup2(terminal, fd);
    ::signal(SIGTTOU, SIG_DFL);
    testing::execProgram();
    ::_exit(127);
  }
  ::setpgid(program, program);
  ::tcsetpgrp(terminal, program);
  [[maybe_unused]] ssize_t n = ::write(report, &program, sizeof program);
  for (int status = 0; ::waitpid(program, &status, WUNTRACED) == program;) {
    if (WIFSTOPPED(status)) {
      n = ::write(report, "S", 1);
      continue;
    }
    n = ::write(report, "E", 1);
    ::_exit(0);
  }
  ::_exit(1);
}

// SIGTSTP and SIGCONT sent back to back: the stop is over before the program
// acts on it, so it runs on, not stopped, and draws its screen whole again.
// While the terminal does not read, both are certain to come before the
// program can act on the stop; while it reads, now and then they do.
TEST(StalledTerminal, StopAndContinueTogetherLeaveTheProgramRunning) {
  if (testing::signalsEmulated()) {
    GTEST_SKIP() << "the program runs under a processor emulator here, which keeps its own queue "
                    "of the program's signals: a continue does not drop a pending stop there";
  }
  for (const bool stalled : {false, true}) {
    SCOPED_TRACE(stalled ? "while the terminal does not read" : "the terminal reading");
    const int master = openMaster();
    ASSERT_GE(master, 0);
    const std::string slaveName = ::ptsname(master);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t parent = startAsJob(slaveName, report[1]);
    ASSERT_GE(parent, 0);
    ::close(report[1]);
    pid_t program = 0;
    ASSERT_EQ(::read(report[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    std::string reported;
    const auto readReport = [&] {
      char bytes[16];
      for (ssize_t n; (n = ::read(report[0], bytes, sizeof bytes)) > 0;) {
        reported.append(bytes, static_cast<std::size_t>(n));
      }
      return reported;
    };
    std::string drawn;
    const auto drain = [&] {
      char bytes[4096];
      for (pollfd ready{master, POLLIN, 0}; ::poll(&ready, 1, 0) > 0;) {
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0) break;
        drawn.append(bytes, static_cast<std::size_t>(n));
      }
      return drawn;
    };
    const auto drawnSoon = [&](const std::string& text) {
      return waitUntil(std::chrono::seconds(10),
                       [&] { return drain().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(drawnSoon("Type J or G: ?")) << drawn;

    const int pairs = stalled ? 1 : 20;
    for (int pair = 0; pair < pairs; ++pair) {
      if (stalled) {
        ASSERT_TRUE(stallTerminal(master, program)) << "the terminal went on taking the output";
      }
      drawn.clear();
      ASSERT_EQ(::kill(program, SIGTSTP), 0);
      // A stalled program cannot act on the stop: a pause lets it record the
      // stop first (sent together, the system may drop the stop itself).
      if (stalled) ::poll(nullptr, 0, 100);
      ASSERT_EQ(::kill(program, SIGCONT), 0);
      if (stalled) ::poll(nullptr, 0, 100);
      setSize(master, 80, 25);
      // The grid drawn whole again, and keys still taken: the program runs.
      const std::string key(1, static_cast<char>('a' + pair % 26));
      EXPECT_TRUE(drawnSoon("\x1b[2J")) << "pair " << pair << ": not drawn again";
      ASSERT_EQ(::write(master, key.data(), 1), 1);
      EXPECT_TRUE(drawnSoon(key)) << "pair " << pair << ": the key not drawn";
      EXPECT_NE(processState(program), 'T') << "pair " << pair << ": stopped";
      // A stop the program acted on before the continue came is a stop, which
      // the continue ends; a stalled program acts on none.
      if (stalled) {
        EXPECT_EQ(readReport().find('S'), std::string::npos) << "stopped at all";
      }
      if (::testing::Test::HasFailure()) break;
    }

    ::kill(program, SIGCONT);
    ::kill(program, SIGTERM);
    EXPECT_TRUE(waitUntil(std::chrono::seconds(5), [&] {
      drain();
      return readReport().find('E') != std::string::npos;
    })) << "the program did not end on SIGTERM";
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(parent, &status, 0);
    ::close(report[0]);
    ::close(master);
  }
}

}  // namespace
}  // namespace daycount
