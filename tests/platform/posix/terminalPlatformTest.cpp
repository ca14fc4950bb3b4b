#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/runOnHost.h"
#include "platform/posix/terminalPlatform.h"
#include "tests/support/pcKeys.h"
#include "tests/support/pcScreen.h"
#include "tests/support/terminalMode.h"
#include "tests/support/vtScreen.h"

namespace daycount::platform {
namespace {

using testing::sameMode;
using testing::writeAt;

// A pseudo-terminal standing for the user's terminal: the host gets its
// slave side; the test types into the master side and collects what the host
// draws there.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    resize(80, 25);
    collector_ = std::thread([this] { collect(); });
  }
  ~PseudoTerminal() {
    stop_ = true;
    if (collector_.joinable()) collector_.join();
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  int slave() const { return slave_; }
  // The terminal goes away: the master side closed, so that writes to the
  // slave side fail and reads from it end.
  void hangUp() {
    stop_ = true;
    collector_.join();
    ::close(master_);
    master_ = -1;
  }
  void type(std::string_view keys) const {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Everything drawn so far; waits until the host has written `marker` `times` times.
  std::string drawnUntil(std::string_view marker, int times = 1) {
    for (int polls = 0; polls < 500; ++polls) {
      {
        std::lock_guard lock(mutex_);
        int found = 0;
        for (std::size_t at = drawn_.find(marker); at != std::string::npos;
             at = drawn_.find(marker, at + 1)) {
          ++found;
        }
        if (found >= times) return drawn_;
      }
      ::poll(nullptr, 0, 10);
    }
    std::lock_guard lock(mutex_);
    ADD_FAILURE() << "never drawn: " << marker;
    return drawn_;
  }

 private:
  void collect() {
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      drawn_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread collector_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string drawn_;
};

TEST(TerminalPlatform, RawForTheRunAndTheOriginalModeBackAfterwards) {
  PseudoTerminal terminal;
  termios before{};
  ASSERT_EQ(tcgetattr(terminal.slave(), &before), 0);
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
  ASSERT_TRUE(host);
  terminal.type("ab");  // typed ahead, before the run starts
  host->installHandlers();
  termios raw{};
  ASSERT_EQ(tcgetattr(terminal.slave(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
  EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), ISIG | NOFLSH)
      << "the terminal's own signal keys kept, and nothing flushed when one is typed";
  EXPECT_EQ(raw.c_cc[VINTR], before.c_cc[VINTR]);
  EXPECT_EQ(raw.c_cc[VSUSP], before.c_cc[VSUSP]);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);

  host->setCursorShape(0x2607);  // the cursor invisible while the program writes
  writeAt(*host, 1, 1, "THE DAYCOUNT-MASTER");
  EXPECT_EQ(host->readKey(), (Key{'a', 0}));
  EXPECT_EQ(host->readKey(), (Key{'b', 0}));
  terminal.type("\x13");
  EXPECT_EQ(host->readKey(), (Key{19, 0})) << "Ctrl+S is a key, not flow control";
  terminal.type("\x1b");
  EXPECT_EQ(host->readKey(), testKeys::esc) << "a lone Esc, once its wait is over";
  host->setCursorPosition(0, 1, 0);  // as the console gives the screen back
  host->setCursorShape(0x0607);
  host->restoreHandlers();

  termios after{};
  ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
  EXPECT_TRUE(sameMode(before, after));
  testing::VtScreen screen(80, 25);
  screen.feed(terminal.drawnUntil("\x1b[?25h"));
  EXPECT_EQ(screen.at(1, 5), U'D');
  EXPECT_TRUE(screen.cursorShown());
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(host->fatalSignal(), 0);
}

// An exception that nothing else catches is an internal fault: the terminal
// is given back as at every end, with the screen drawn, and only then one
// line on standard error names the fault; the exit status is not 0.
TEST(TerminalPlatform, InternalFaultGivesTheTerminalBackAndSaysSo) {
  struct Case {
    const char* label;
    std::function<void()> fault;
    std::string message;
  };
  const Case cases[] = {
      {"logic_error", [] { throw std::logic_error("StringStack is full"); },
       "daycount: internal fault: StringStack is full\n"},
      {"out_of_range", [] { throw std::out_of_range("constant 9 beyond the table"); },
       "daycount: internal fault: constant 9 beyond the table\n"},
      {"not a standard exception", [] { throw 42; },
       "daycount: internal fault: an exception of an unknown kind\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PseudoTerminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &before), 0);
    std::unique_ptr<TerminalPlatform> host =
        TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
    ASSERT_TRUE(host);
    TerminalPlatform* running = host.get();
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    const int status = runOnHost(
        std::move(host),
        [&](Platform&) {
          running->installHandlers();
          writeAt(*running, 1, 1, "THE DAYCOUNT-MASTER");
          running->setCursorPosition(0, 0, 19);
          c.fault();
          return 0;
        },
        errors);
    EXPECT_EQ(status, internalFaultStatus);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
    EXPECT_TRUE(sameMode(before, after)) << "the terminal's mode not given back";
    testing::VtScreen screen(80, 25);
    screen.feed(terminal.drawnUntil("\x1b[0 q"));  // the terminal's own cursor back: the end
    EXPECT_EQ(screen.at(1, 19), U'R');
    EXPECT_TRUE(screen.cursorShown());
    EXPECT_EQ(screen.row(), 2) << "the line ended after the program's cursor";
    std::rewind(errors);
    char text[256] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, errors);
    std::fclose(errors);
    EXPECT_EQ(std::string(text, length), c.message);
  }
}

// Where the user's settings disable the terminal's interrupt, quit and
// suspend characters, Ctrl+C, Ctrl+\ and Ctrl+Z are bytes like any other;
// one left enabled is the terminal's, and never reaches the program as a key.
TEST(TerminalPlatform, DisabledSignalCharactersAreKeys) {
  PseudoTerminal terminal;
  termios settings{};
  ASSERT_EQ(tcgetattr(terminal.slave(), &settings), 0);
  settings.c_cc[VINTR] = _POSIX_VDISABLE;
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VSUSP] = 'X';  // suspend moved to another key
  ASSERT_EQ(tcsetattr(terminal.slave(), TCSANOW, &settings), 0);
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
  ASSERT_TRUE(host);
  host->installHandlers();
  // The slave is no controlling terminal here: its X sends no signal, and is
  // not read as a key either.
  terminal.type("\x03\x1cX\x1a");
  EXPECT_EQ(host->readKey(), (Key{3, 0}));
  EXPECT_EQ(host->readKey(), (Key{28, 0}));
  EXPECT_EQ(host->readKey(), (Key{26, 0}));
  host->restoreHandlers();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
  EXPECT_TRUE(sameMode(settings, after));
}

// A refusal is all that reaches the terminal, and its line is ended there
// so that the shell's prompt starts a row; standard output elsewhere gets
// the message unchanged.
TEST(TerminalPlatform, NothingButTheRefusalAndItsLineEndAfterARefusal) {
  PseudoTerminal terminal;
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), terminal.slave(), {80, 25});
  ASSERT_TRUE(host);
  host->installHandlers();
  host->writeStandardOutput("Program too big");
  host->restoreHandlers();
  EXPECT_EQ(terminal.drawnUntil("\n"), "Program too big\r\n");

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const auto piped = TerminalPlatform::open({}, {}, terminal.slave(), ends[1], {80, 25});
  ASSERT_TRUE(piped);
  piped->installHandlers();
  piped->writeStandardOutput("Program too big");
  piped->restoreHandlers();
  ::close(ends[1]);
  char bytes[64];
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(::read(ends[0], bytes, sizeof bytes))),
            "Program too big");
  ::close(ends[0]);
}

// A terminal that hangs up: the screen's writes fail, the keys end, and the
// run still ends, with nothing left waiting to be drawn.
TEST(TerminalPlatform, HangUpEndsTheRun) {
  PseudoTerminal terminal;
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
  ASSERT_TRUE(host);
  terminal.hangUp();
  std::atomic<bool> ended = false;
  std::thread run([&] {
    host->installHandlers();
    writeAt(*host, 1, 1, "Type J or G: ?");
    EXPECT_EQ(host->readKey(), std::nullopt);
    writeAt(*host, 2, 1, "Goodbye!");
    host->restoreHandlers();
    ended = true;
  });
  for (int polls = 0; polls < 500 && !ended; ++polls) ::poll(nullptr, 0, 10);
  if (!ended) {
    ADD_FAILURE() << "the run did not end after the hang-up";
    std::_Exit(1);  // the run spins for ever: no way to join it
  }
  run.join();
}

TEST(TerminalPlatform, RunEndingBeforeAnyKeyStillShowsItsScreen) {
  PseudoTerminal terminal;
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
  ASSERT_TRUE(host);
  host->installHandlers();
  writeAt(*host, 1, 1, "THE DAYCOUNT-MASTER");
  writeAt(*host, 3, 1, "Error 7 at pgm-ctr: 12");
  host->setCursorPosition(0, 3, 0);
  host->restoreHandlers();
  testing::VtScreen screen(80, 25);
  screen.feed(terminal.drawnUntil("\x1b[4H"));
  EXPECT_EQ(screen.at(3, 7), U'7');
  EXPECT_TRUE(screen.cursorShown());
  EXPECT_EQ(screen.row(), 4);
}

TEST(TerminalPlatform, ResizeRedrawsAndAFatalSignalEndsTheKeys) {
  PseudoTerminal terminal;
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  const auto host = TerminalPlatform::open({}, {}, terminal.slave(), STDOUT_FILENO, {80, 25});
  ASSERT_TRUE(host);
  host->installHandlers();
  writeAt(*host, 2, 1, "Day of the month");
  terminal.type("1");
  EXPECT_EQ(host->readKey(), (Key{'1', 0}));

  terminal.resize(50, 25);
  std::raise(SIGWINCH);  // the pseudo-terminal is no controlling terminal: no signal of its own
  terminal.type("2");
  EXPECT_EQ(host->readKey(), (Key{'2', 0}));

  std::raise(SIGTERM);  // recorded, not obeyed: the run ends as at the end of input
  terminal.type("3");
  EXPECT_EQ(host->readKey(), std::nullopt);
  EXPECT_EQ(host->fatalSignal(), SIGTERM);
  host->setCursorPosition(0, 2, 0);  // below the text, as the program leaves it
  host->restoreHandlers();
  // The whole grid again after the resize, for the terminal's new width.
  testing::VtScreen screen(50, 25);
  screen.feed(terminal.drawnUntil("Day of the month", 2));
  EXPECT_EQ(screen.clears, 2);
  EXPECT_EQ(screen.at(2, 1), U'D');
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace daycount::platform
