/*
 * Runs the pipe host on real pipes, with the test holding the far ends: bytes put into one come
 * back as keys from readKey, and text written to the screen page is read from the other as a
 * transcript. A row enters the transcript when a scroll pushes it off the top, and the rows still
 * on screen follow at restoreHandlers. Each test therefore calls installHandlers first and
 * restoreHandlers last, and checks the whole output only after that. Pipes are declared before the
 * host, so they outlive it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/posix/pipePlatform.h"
#include "tests/support/pcKeys.h"
#include "tests/support/pcScreen.h"

namespace daycount::platform {
namespace {

using testing::writeAt;
using testKeys::enter;

constexpr std::uint16_t columns = 80;

// Owns both ends of a pipe. An end that is closed becomes -1, so a test may close it early and the
// destructor will not close a descriptor number that has since been reused.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  void put(std::string_view bytes) const {
    ASSERT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string readAll() {
    // A read reports the end only once no write end is open, so without this the loop would wait
    // forever. Nobody reads before this call, so what the host wrote must fit in the pipe's
    // buffer.
    closeWrite();
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  }
};

// Writes into the display page as the console does: a run of cells in a row,
// and the window scroll as one block copy of rows 2 to 24 and a blank row 24.
void scrollWindow(PcMachine& host) {
  // Offsets are in bytes and counts in cells of two bytes: row 2 starts at 160, and the 23 * 80
  // cells from there land at 0. Row 25 stays as it is.
  host.moveCells(colourTextSegment, 0, 2 * columns, 23 * columns);
  host.fillCells(colourTextSegment, 2 * 23 * columns, columns, ' ', 7);
}

TEST(PipePlatform, KeysComeFromTheInputDescriptor) {
  Pipe input, output;
  PipePlatform host({}, {}, input.read, output.write);
  host.installHandlers();
  // CR LF gives one Enter and a lone LF another; ESC [ D is the left arrow, scan code 0x4B; the
  // two UTF-8 bytes of é become the single code 0x82.
  input.put("J\r\n1\n\x1b[D\xc3\xa9\x1b[1");
  input.closeWrite();
  const Key expected[] = {{'J', 0}, enter, {'1', 0}, enter, {0, 0x4B}, {0x82, 0}};
  for (const Key& key : expected) EXPECT_EQ(host.readKey(), key);
  EXPECT_EQ(host.readKey(), std::nullopt);  // the input ended inside a sequence
  EXPECT_EQ(host.readKey(), std::nullopt);
  host.restoreHandlers();
}

TEST(PipePlatform, TranscriptHoldsRowsPushedOffThenTheFinalScreen) {
  Pipe input, output;
  {
    PipePlatform host({}, {}, input.read, output.write);
    host.installHandlers();
    writeAt(host, 1, 1, "first row");
    // The explicit length keeps the embedded 0, which shows as a blank between other characters.
    writeAt(host, 2, 3, std::string("a\0b\x01\r\x82", 6) + "   ");  // glyphs, trailing blanks
    writeAt(host, 3, 1, std::string("\xb0\xff\0\0", 4));            // 255 shows, 0 is dropped
    scrollWindow(host);
    scrollWindow(host);
    writeAt(host, 20, 80, "z");
    writeAt(host, 24, 1, "last window row");
    host.restoreHandlers();
    host.restoreHandlers();  // a second call writes nothing more
  }
  std::string expected = "first row\n  a b☺♪é\n░ \n";
  // After two scrolls the third row is row 1, so rows 2 to 19 give 18 empty lines. Row 20 has its
  // z in column 80, rows 21 to 23 are empty, and the blank row 25 adds nothing.
  expected += std::string(18, '\n') + std::string(79, ' ') + "z\n\n\n\nlast window row\n";
  EXPECT_EQ(output.readAll(), expected);
}

TEST(PipePlatform, RefusalAloneIsTheWholeOutput) {
  Pipe input, output;
  {
    PipePlatform host({}, {}, input.read, output.write);
    host.installHandlers();
    host.writeStandardOutput("Program too big");
    host.restoreHandlers();
  }
  EXPECT_EQ(output.readAll(), "Program too big");
}

TEST(PipePlatform, OutputLeavesBeforeTheHostWaitsForInput) {
  Pipe input, output;
  PipePlatform host({}, {}, input.read, output.write);
  host.installHandlers();
  writeAt(host, 1, 1, "Question? ");
  scrollWindow(host);
  std::optional<Key> key;
  // readKey blocks until the "y" below, which is sent only after the line has arrived. A host that
  // waited for input with the row still unwritten would hang the test.
  std::thread reader([&] { key = host.readKey(); });
  std::string line;
  for (char c = 0; c != '\n' && ::read(output.read, &c, 1) == 1;) line += c;
  EXPECT_EQ(line, "Question?\n");
  input.put("y");
  reader.join();
  EXPECT_EQ(key, (Key{'y', 0}));
  host.restoreHandlers();
}

TEST(PipePlatform, ClosedOutputEndsQuietly) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
  Pipe input, output;
  output.closeRead();
  {
    PipePlatform host({}, {}, input.read, output.write);
    host.installHandlers();
    input.put("abc");
    writeAt(host, 1, 1, "lost");
    scrollWindow(host);
    EXPECT_EQ(host.readKey(), std::nullopt);  // the write failed: no more keys
    host.writeStandardOutput("also lost");
    host.restoreHandlers();
  }
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);  // put back after the run
}

// Keys already read from the input block stop too when a full block of
// output fails to leave, whichever output filled it.
TEST(PipePlatform, OutputThatFailsEndsTheKeysAlreadyRead) {
  const std::string row(80, 'x');
  struct Way {
    const char* name;
    void (*fill)(PipePlatform& host, const std::string& row);
  };
  const Way ways[] = {
      {"standard output",
       [](PipePlatform& host, const std::string&) {
         // Both ways must produce more than the host holds back before writing: 70000 bytes here,
         // 1000 rows of 80 characters and a newline below, 81000 bytes.
         host.writeStandardOutput(std::string(70000, 'x'));
       }},
      {"transcript rows",
       [](PipePlatform& host, const std::string& row) {
         for (int i = 0; i < 1000; ++i) {
           writeAt(host, 1, 1, row);
           scrollWindow(host);
         }
       }},
  };
  for (const Way& way : ways) {
    Pipe input, output;
    output.closeRead();
    PipePlatform host({}, {}, input.read, output.write);
    host.installHandlers();
    input.put("abcd");
    EXPECT_EQ(host.readKey(), (Key{'a', 0})) << way.name;  // nothing to write yet
    way.fill(host, row);
    EXPECT_EQ(host.readKey(), std::nullopt) << way.name;
    host.restoreHandlers();
  }
}

}  // namespace
}  // namespace daycount::platform
