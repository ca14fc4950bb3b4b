// A guard for work on the program's speed: whatever a change does to how the
// steps are made, the program's whole state at every key wait must stay what
// it was. For each session below the test takes, at every key wait, a digest
// of the whole memory block (the string store's arenas, handle tables and
// pool, the data area, everything else in it), of the display page and of the
// cursor, and compares the chain of those digests and the transcript with the
// values recorded from the program before its speed work began. The built
// program in pipe mode must give the same transcript on the same answers.
//
// A mismatch prints what this build gives; a deliberate change of behaviour
// records the new values here, nothing else does.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/daycountProgram.h"
#include "platform/memoryPlatform.h"
#include "platform/transcriptLines.h"
#include "strings/stringStoreCheck.h"
#include "tests/support/programRun.h"
#include "tests/support/runBinary.h"

namespace daycount {
namespace {

// FNV-1a over 64-bit words: the block is hashed at every key wait, so eight
// bytes a step, each word read low byte first so that the recorded digests
// hold on a machine of either byte order.
class Digest {
 public:
  void add(std::uint64_t word) { value_ = (value_ ^ word) * 0x100000001B3u; }
  void addBytes(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | bytes[at + static_cast<std::size_t>(i)];
      add(word);
    }
    for (; at < bytes.size(); ++at) add(bytes[at]);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325u;
};

// The in-memory host writing the pipe host's transcript, with a digest of the
// machine at every key wait and the store's check at the start of every line.
class GuardedHost final : public platform::MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;

  std::optional<platform::Key> readKey() override {
    Digest state;
    state.addBytes(memoryBlock());
    state.addBytes(displayPage());
    state.add(static_cast<std::uint64_t>(cursorRow()) << 32 |
              static_cast<std::uint32_t>(cursorColumn()));
    state.add(cursorVisible());
    if (program_ != nullptr) addProgramState(state);
    chain_.add(state.value());
    ++keyWaits_;
    if (lineBegins_ && program_ != nullptr && program_->bodyBegun() && storeFault_.empty()) {
      storeFault_ = checkStringStore(program_->store());
    }
    const std::optional<platform::Key> key = MemoryPlatform::readKey();
    lineBegins_ = key && key->character == 13;
    return key;
  }
  void restoreHandlers() override {
    if (finalScreenWritten_) return;
    finalScreenWritten_ = true;
    platform::appendFinalScreen(*this, transcript_);
  }

  void watch(DaycountProgram& program) { program_ = &program; }
  std::uint64_t chain() const { return chain_.value(); }
  int keyWaits() const { return keyWaits_; }
  const std::string& transcript() const { return transcript_; }
  const std::string& storeFault() const { return storeFault_; }

 protected:
  void windowScrolling() override { platform::appendTranscriptRow(*this, 1, transcript_); }

 private:
  // What lives beside the memory block: the variables and, once the body has
  // begun, the StringStack.
  void addProgramState(Digest& state) const {
    const ProgramVariables& v = program_->variables();
    // Each number's binary32 bits, low byte first, as the PC holds them.
    std::array<SingleReal, 22> numbers;
    static_assert(sizeof v.numbers == sizeof numbers, "the numbers without padding");
    std::memcpy(numbers.data(), &v.numbers, sizeof numbers);
    std::array<std::uint8_t, sizeof numbers> numberBytes{};
    for (std::size_t n = 0; n < numbers.size(); ++n) {
      const auto bits = std::bit_cast<std::uint32_t>(numbers[n]);
      for (std::size_t i = 0; i < 4; ++i)
        numberBytes[4 * n + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    state.addBytes(numberBytes);
    const StringVariables& h = v.strings;
    for (const StringHandle handle :
         {h.calendarChoice, h.targetCalendar, h.eraIn, h.eraOut, h.againAnswer}) {
      state.add(handle);
    }
    if (!program_->bodyBegun()) return;
    const StringStack& stack = program_->strings().stack();
    state.add(stack.top);
    for (const std::uint16_t entry : stack.entries) state.add(entry);
  }

  DaycountProgram* program_ = nullptr;
  Digest chain_;
  int keyWaits_ = 0;
  std::string transcript_;
  std::string storeFault_;
  bool lineBegins_ = true;
  bool finalScreenWritten_ = false;
};

std::uint64_t digestOf(const std::string& text) {
  Digest d;
  d.addBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return d.value();
}

std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct Session {
  const char* name;
  std::string answers;  // standard input of the pipe session, lines ending in "\n"
  std::uint8_t mode;
  std::uint32_t memoryKib;
  // Recorded from the program before its speed work:
  int keyWaits;
  std::uint64_t stateChain;
  std::uint64_t transcriptDigest;
  const char* lastRow;
};

std::string lastRowOf(const std::string& transcript) {
  const std::size_t end = transcript.size() - 1;  // its final "\n"
  const std::size_t start = transcript.rfind('\n', end - 1);
  return transcript.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

std::string manyConversions(int count) {
  const char* calendars[] = {"J", "g", "G", "j"};
  const char* eras[] = {"AD", "bc", "ad", "BC"};
  std::string answers;
  for (int i = 0; i < count; ++i) {
    answers += std::string(calendars[i % 4]) + "\n" + std::to_string(1 + (i * 7) % 31) + "\n" +
               std::to_string(1 + i % 12) + "\n" + std::to_string(1 + (i * 557) % 4800) + "\n" +
               eras[(i / 3) % 4] + "\n" + (i + 1 < count ? (i % 2 ? "Y" : "y") : "N") + "\n";
  }
  return answers;
}

const std::vector<Session>& sessions() {
  static const std::vector<Session> all = {
      {"valid", "J\n1\n1\n2000\nAD\ny\ng\n31\n12\n4800\nbc\nY\nG\n15\n10\n1582\nad\nN\n", 3, 640,
       52, 0xB454D027639A73B4, 0xECEFD107432ADC96,
       "Please send any suggestions to: daycount@example.org (daycount maintainers)"},
      {"rejected",
       "Julian\n\n J\nJ \nJ\n0\n32\nabc\n-0\n5\n13\n0\n7\n4801\n0\n1582\nA.D.\nxx\n\nad\nyes\n", 3,
       640, 65, 0xA8069570B2DEF1D2, 0x985E760AA5DABDD1,
       "Please send any suggestions to: daycount@example.org (daycount maintainers)"},
      {"long answers",
       repeated("G", 300) + "\nG\n" + repeated("0", 120) + "12\n" + repeated(" ", 70) + "5\n" +
           "1999" + repeated("x", 200) + "\n" + "A" + repeated("\b", 3) + "BCDEF\b\b\b\b\b" +
           repeated("A", 90) + "\nAD\n" + repeated("n", 255) + "\n",
       3, 640, 1067, 0xC2A580A8BF067405, 0x0289B4ABF60867A8,
       "Please send any suggestions to: daycount@example.org (daycount maintainers)"},
      {"fractional",
       "G\n1.5\n1\n2000\nAD\ny\nJ\n0.1\n1.1\n2.7\n1582.9\nbc\nY\ng\n3.999999\n12.5\n12\n1\nAD\nY\n"
       "J\n&H1F\n&O7\n1E3\nad\nY\nG\n.5\n1D1\n&B1001\n2\nBC\nN\n",
       3, 640, 113, 0x1B0937EEA9434E88, 0x7B917B55E9279267,
       "Please send any suggestions to: daycount@example.org (daycount maintainers)"},
      {"fatal day", "J\n1E100\n", 3, 640, 8, 0xCC933D79CCF41462, 0x33C80F4A9CC6B279,
       "Error 6 at pgm-ctr: 172"},
      {"fatal year", "G\n2\n3\n1\nAD\nY\nJ\n1\n1\n4E38\n", 3, 640, 24, 0xFB8E4466107802E6,
       0xE6D7C49C203D750E, "Error 6 at pgm-ctr: 230"},
      {"40 columns",
       "J\n1\n1\n2000\nAD\ny\n" + repeated("x", 100) + "\nG\n29\n2\n1900\nBC\nY\n" +
           manyConversions(3),
       1, 640, 179, 0xC6151786EB932983, 0xB37DE4AF0810B587, "@example.org (daycount maintainers)"},
      {"small memory", manyConversions(40), 3, 61, 664, 0x7C869180C248C2B5, 0x3C99B9F5F166FBFF,
       "Please send any suggestions to: daycount@example.org (daycount maintainers)"},
  };
  return all;
}

// The lines of a pipe session as the in-memory host's keys.
void typeAnswers(platform::MemoryPlatform& host, const std::string& answers) {
  std::size_t start = 0;
  for (std::size_t end; (end = answers.find('\n', start)) != std::string::npos; start = end + 1) {
    host.typeLine(std::string_view(answers).substr(start, end - start));
  }
}

TEST(MemoryDigestGuard, StateAtEveryKeyWaitAndTranscriptAsRecorded) {
  for (const Session& s : sessions()) {
    SCOPED_TRACE(s.name);
    platform::MachineAnswers machine;
    machine.startMode = s.mode;
    machine.memoryKib = s.memoryKib;
    GuardedHost host(machine, testing::withTestSwitches({}));
    typeAnswers(host, s.answers);
    RuntimeCore core(host);
    DaycountProgram program(core);
    host.watch(program);
    ASSERT_EQ(startProgram(core, program), 0);
    EXPECT_EQ(host.storeFault(), "");
    EXPECT_EQ(checkStringStore(program.store()), "");

    const std::string& transcript = host.transcript();
    EXPECT_EQ(host.keyWaits(), s.keyWaits);
    EXPECT_EQ(hex(host.chain()), hex(s.stateChain));
    EXPECT_EQ(hex(digestOf(transcript)), hex(s.transcriptDigest)) << transcript;
    EXPECT_EQ(lastRowOf(transcript), s.lastRow);
  }
}

TEST(MemoryDigestGuard, PipeModeGivesTheSameTranscript) {
  for (const Session& s : sessions()) {
    SCOPED_TRACE(s.name);
    const auto run = testing::runBinary(
        {"--mode", std::to_string(s.mode), "--memory", std::to_string(s.memoryKib)}, s.answers);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(hex(digestOf(run.standardOutput)), hex(s.transcriptDigest)) << run.standardOutput;
  }
}

}  // namespace
}  // namespace daycount
