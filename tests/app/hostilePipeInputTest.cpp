// The built program in pipe mode under input and output that no user types:
// huge answers, NUL and control bytes, broken UTF-8, cut-off and endless
// escape sequences, CR-only line ends, standard input or output closed, a
// reader that stops reading. Each run ends cleanly (exit status 0, nothing
// on standard error, no signal), keeps what it accepted, and writes no
// control code to standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/codePage437.h"
#include "tests/support/questionTexts.h"
#include "tests/support/runBinary.h"
#include "tests/support/transcriptCheck.h"

namespace daycount {
namespace {

using testing::BinaryRun;
using testing::calendarQuestion;
using testing::ChildProcess;
using testing::closedDescriptor;
using testing::dayQuestion;
using testing::makePipe;
using testing::readToEnd;
using testing::runBinary;
using testing::startBinary;
using testing::waitForBinary;
using testing::yearQuestion;

const std::string retry = "Error! Retry please:\n";
const std::string oneConversion = "J\n1\n1\n2000\nAD\nN\n";
const std::string julianResult = "Julian (d/m/y)    1 - 1 - 2000  AD is\n";
const std::string closing = "Goodbye!\n";

std::string glyphs(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) shown += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
  return shown;
}

void expectCleanEnd(const BinaryRun& run, const std::string& label) {
  EXPECT_EQ(run.exitStatus, 0) << label;
  EXPECT_EQ(run.signal, 0) << label;
  EXPECT_EQ(run.standardError, "") << label;
  EXPECT_EQ(fuzzing::checkTranscript(run.standardOutput), "") << label;
}

// The last `count` bytes of the transcript.
std::string tail(const std::string& text, std::size_t count) {
  return text.substr(text.size() - std::min(count, text.size()));
}

TEST(HostilePipeInput, TenMegabyteAnswerKeepsItsFirst255Bytes) {
  const std::string huge(10 * 1024 * 1024, '2');
  // Without a line end the last line is still a whole answer: the editor's
  // 255 digits, a year too large to store.
  const BinaryRun cut = runBinary({}, "J\n1\n1\n" + huge);
  expectCleanEnd(cut, "no line end");
  const std::size_t asked = cut.standardOutput.rfind(yearQuestion);
  ASSERT_NE(asked, std::string::npos) << tail(cut.standardOutput, 400);
  std::string typed = cut.standardOutput.substr(asked + yearQuestion.size());
  std::erase(typed, '\n');
  EXPECT_EQ(typed, std::string(255, '2') + "Error 6 at pgm-ctr: 230")
      << "the editor's 255 bytes, wrapped over the rows, then the overflow";

  // Asked on the window's last row, once two conversions have filled the
  // screen: each wrap of the answer scrolls the window, and the editor still
  // stops at 255 bytes (the last line, without its line end, then an answer
  // too large to store).
  const std::string another = "J\n1\n1\n2000\nAD\nY\n";
  const BinaryRun low = runBinary({}, another + another + "J\n1\n1\n" + std::string(300, '2'));
  expectCleanEnd(low, "on the window's last row");
  const std::size_t askedLow = low.standardOutput.rfind(yearQuestion);
  ASSERT_NE(askedLow, std::string::npos) << tail(low.standardOutput, 400);
  std::string typedLow = low.standardOutput.substr(askedLow + yearQuestion.size());
  std::erase(typedLow, '\n');
  EXPECT_EQ(typedLow, std::string(255, '2') + "Error 6 at pgm-ctr: 230");

  // With a line end the session goes on: the answer is refused and asked again.
  const BinaryRun ended = runBinary({}, std::string(10 * 1024 * 1024, 'J') + "\n" + oneConversion);
  expectCleanEnd(ended, "line end");
  EXPECT_NE(ended.standardOutput.find(retry), std::string::npos);
  EXPECT_NE(ended.standardOutput.find(julianResult), std::string::npos);
  EXPECT_NE(ended.standardOutput.find(closing), std::string::npos);
}

// Answers that hold bytes no keyboard types: each is taken (or ignored) as
// the host's key table says, shown as its glyph, and the session goes on.
TEST(HostilePipeInput, UntypableBytesAreShownAsGlyphsAndTheSessionGoesOn) {
  struct Case {
    const char* label;
    std::string input;
    std::string shownRow;  // a row the transcript must hold
    bool rejected;         // the first answer is asked again
  };
  const Case cases[] = {
      {"NUL bytes", std::string("J\0G\n", 4) + oneConversion,
       calendarQuestion + glyphs(std::string("J\0G", 3)), true},
      {"NUL alone", std::string("\0\n", 2) + oneConversion, calendarQuestion.substr(0, 70), true},
      // DEL is Backspace: it takes the 1Fh back, and the J stands in its place.
      {"control bytes", "\x01\x07\x0c\x0e\x1f\x7fJ\n" + oneConversion,
       calendarQuestion + glyphs("\x01\x07\x0c\x0e") + "J", true},
      // Each byte that begins no valid character is a key of its own.
      {"broken UTF-8", "\xff\xc3(\xed\xa0\xc0\xaf\xe2\x82\n" + oneConversion,
       calendarQuestion + glyphs("\xff\xc3(\xed\xa0\xc0\xaf\xe2\x82"), true},
      {"UTF-8 beyond U+10FFFF", "\xf4\x90\x80\x80\xf8\x88\n" + oneConversion,
       calendarQuestion + glyphs("\xf4\x90\x80\x80\xf8\x88"), true},
      // C1 controls typed as UTF-8 are no keys: the answer is the J alone.
      {"C1 controls", "J\xc2\x9b\xc2\x85\xc2\x90\n1\n1\n2000\nAD\nN\n", calendarQuestion + "J",
       false},
      // An escape sequence with ten thousand parameter bytes is one key without
      // a character: a 0 byte in front of the 1, so the day is refused.
      {"endless sequence", "J\n\x1b[" + std::string(10000, '1') + "D1\n1\n1\n2000\nAD\nN\n",
       dayQuestion + glyphs(std::string("\0"
                                        "1",
                                        2)),
       true},
  };
  for (const Case& c : cases) {
    const BinaryRun run = runBinary({}, c.input);
    expectCleanEnd(run, c.label);
    EXPECT_NE(run.standardOutput.find(c.shownRow + "\n"), std::string::npos) << c.label << "\n"
                                                                             << run.standardOutput;
    EXPECT_EQ(run.standardOutput.find(retry) != std::string::npos, c.rejected) << c.label;
    EXPECT_NE(run.standardOutput.find(julianResult), std::string::npos) << c.label;
    EXPECT_NE(run.standardOutput.find(closing), std::string::npos) << c.label;
  }
}

// Input that ends in the middle of something: the program ends where it
// stands, as at the end of input, with the question on its last row.
TEST(HostilePipeInput, InputEndingInsideAKeyEndsTheProgramQuietly) {
  struct Case {
    const char* label;
    std::string input;
    std::string lastRow;
  };
  const Case cases[] = {
      {"a lone Esc erases the answer", "J\n12\x1b", "Day of the month (number, 1 to 31): ?"},
      {"inside an endless sequence", "J\n12\x1b[" + std::string(10000, '1'),
       "Day of the month (number, 1 to 31): ? 12"},
      {"inside a UTF-8 character", "J\n12\xe2\x82", dayQuestion + "12" + glyphs("\xe2\x82")},
  };
  for (const Case& c : cases) {
    const BinaryRun run = runBinary({}, c.input);
    expectCleanEnd(run, c.label);
    EXPECT_EQ(tail(run.standardOutput, c.lastRow.size() + 2), "\n" + c.lastRow + "\n") << c.label;
  }
}

TEST(HostilePipeInput, CarriageReturnsEndLinesAsLineFeedsDo) {
  const BinaryRun lineFeeds = runBinary({}, "J\n1\n1\n2000\nAD\nY\nG\n2\n3\n4\nBC\nN\n");
  expectCleanEnd(lineFeeds, "LF");
  for (const std::string ends : {"\r", "\r\n"}) {
    std::string input;
    for (const char* answer : {"J", "1", "1", "2000", "AD", "Y", "G", "2", "3", "4", "BC", "N"}) {
      input += answer + ends;
    }
    const BinaryRun run = runBinary({}, input);
    expectCleanEnd(run, "CR");
    EXPECT_EQ(run.standardOutput, lineFeeds.standardOutput) << (ends.size() == 1 ? "CR" : "CRLF");
  }
}

// Standard input closed (the descriptor not open at all) or empty: the first
// question, then the end of input ends the program.
TEST(HostilePipeInput, StandardInputClosedOrEmptyAtStart) {
  const BinaryRun empty = runBinary({}, "");
  expectCleanEnd(empty, "empty");
  EXPECT_EQ(tail(empty.standardOutput, calendarQuestion.size()),
            calendarQuestion.substr(0, 70) + "\n");

  int out[2], err[2];
  ASSERT_TRUE(makePipe(out));
  ASSERT_TRUE(makePipe(err));
  const ChildProcess child = startBinary({}, {closedDescriptor, out[1], err[1]});
  close(out[1]);
  close(err[1]);
  BinaryRun closed;
  closed.standardOutput = readToEnd(out[0]);
  closed.standardError = readToEnd(err[0]);
  waitForBinary(child, closed);
  expectCleanEnd(closed, "closed");
  EXPECT_EQ(closed.standardOutput, empty.standardOutput);
}

// The program's standard output made unusable in three ways; each time it ends
// quietly with status 0 instead of dying of SIGPIPE, hanging or spinning.
class UnusableOutput : public ::testing::Test {
 protected:
  // Runs the program on `input` (written at once, it fits a pipe) with
  // `output` as its standard output; `whileRunning` is called after the start.
  BinaryRun run(const std::string& input, int output, const std::function<void()>& whileRunning) {
    int in[2], err[2];
    EXPECT_TRUE(makePipe(in));
    EXPECT_TRUE(makePipe(err));
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    const ChildProcess child = startBinary({}, {in[0], output, err[1]});
    close(in[0]);
    close(err[1]);
    whileRunning();
    BinaryRun ended;
    ended.standardError = readToEnd(err[0]);
    waitForBinary(child, ended);
    return ended;
  }
  static void expectQuietEnd(const BinaryRun& ended) {
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exitStatus, 0);
    EXPECT_EQ(ended.standardError, "");
  }
};

TEST_F(UnusableOutput, ClosedDescriptor) {
  expectQuietEnd(run(oneConversion, closedDescriptor, [] {}));
}

TEST_F(UnusableOutput, ReaderGoneBeforeTheStart) {
  int out[2];
  ASSERT_TRUE(makePipe(out));
  close(out[0]);
  const BinaryRun ended = run(oneConversion, out[1], [&] { close(out[1]); });
  expectQuietEnd(ended);
}

// Ten thousand refused answers make far more output than a pipe holds; the
// reader reads nothing until the pipe is full, then goes away.
TEST_F(UnusableOutput, FullPipeWhoseReaderGoesAway) {
  std::string refusals;
  for (int i = 0; i < 10000; ++i) refusals += "x\n";
  int out[2];
  ASSERT_TRUE(makePipe(out));
  const int capacity = testing::pipeCapacity(out[0]);
  int held = 0;
  const BinaryRun ended = run(refusals, out[1], [&] {
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (held < capacity && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      held = testing::bytesWaiting(out[0]);
    }
    close(out[0]);
  });
  EXPECT_GE(held, capacity) << "the pipe never filled";
  expectQuietEnd(ended);
}

// Standard input left non-blocking by whoever started the program (the flag
// belongs to the open pipe, which the program shares with the one who made
// it): a read that finds no byte yet is a wait for input, not its end, in the
// dialogue and in --batch alike.
TEST(HostilePipeInput, NonBlockingStandardInputWaitsForTheRest) {
#if defined(_WIN32)
  GTEST_SKIP() << "a non-blocking descriptor is a POSIX system's matter";
#else
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string first;
    std::string rest;
    std::string shown;
  } cases[] = {
      {"dialogue", {}, "J\n", "1\n1\n2000\nAD\nN\n", julianResult},
      {"batch", {"--batch"}, "J 1 1 ", "2000 AD\n", "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n"},
  };
  testing::ignoreBrokenPipes();  // a program that ended early must not take the test along
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2], out[2], err[2];
    ASSERT_TRUE(makePipe(in));
    ASSERT_TRUE(makePipe(out));
    ASSERT_TRUE(makePipe(err));
    ASSERT_EQ(fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK), 0);
    const ChildProcess child = startBinary(c.arguments, {in[0], out[1], err[1]});
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Each part finds the program waiting with the pipe empty (pipe mode shows
    // nothing before rows leave the screen, so there is no prompt to wait for).
    BinaryRun run;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(in[1], c.first.data(), c.first.size()), static_cast<ssize_t>(c.first.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(in[1], c.rest.data(), c.rest.size()), static_cast<ssize_t>(c.rest.size()));
    close(in[1]);
    run.standardOutput = readToEnd(out[0]);
    run.standardError = readToEnd(err[0]);
    waitForBinary(child, run);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find(c.shown), std::string::npos) << run.standardOutput;
  }
#endif
}

}  // namespace
}  // namespace daycount
