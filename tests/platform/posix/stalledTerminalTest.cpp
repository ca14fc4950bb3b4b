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

TEST(StalledTerminal, SigtermEndsTheProgramWhileItsOutputIsBlocked) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slaveName = ::ptsname(master);
  setSize(master, 80, 25);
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
    ::execl(DAYCOUNT_BINARY, DAYCOUNT_BINARY, static_cast<char*>(nullptr));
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
  // Two answers of 255 characters, the first rejected, and then resizes, each
  // drawing the whole grid again, until the terminal takes no more (the
  // signal handler's byte to its wake-up pipe is no draw).
  const std::string keys = std::string(255, 'x') + "\r" + std::string(255, 'y');
  ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  bool stalled = false;
  for (int resize = 0; resize < 200 && !stalled; ++resize) {
    const long long written = bytesWritten(child).value_or(0);
    setSize(master, resize % 2 == 0 ? 100 : 80, resize % 2 == 0 ? 30 : 25);
    stalled = !waitUntil(std::chrono::milliseconds(500),
                         [&] { return bytesWritten(child).value_or(0) > written + 64; });
  }
  ASSERT_TRUE(stalled) << "the terminal went on taking the output";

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

}  // namespace
}  // namespace daycount
