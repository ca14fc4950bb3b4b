// The pipe session check, shared by the pipeSession fuzz target and its corpus
// test: the whole program in pipe mode on an in-memory host, its standard
// input arbitrary bytes decoded as pipe input, its transcript made by the
// pipe host's own transcript code. checkPipeSession returns an empty text when
// every rule held, else the first rule broken.
//
// The first byte chooses the host, the rest is standard input:
//   bits 0-2  the display mode, one of 3, 0, 1, 2, 7 (3 for the other values)
//   bit 3     the environment entry "87=N" (the software arithmetic)
//   bit 4     the environment entry "CGASNOWCHK=Y" (the synchronised writer)
//   bits 5-7  the memory the host gives: 640, 1024, 72, 16, 61, 64, 68 or
//             96 KiB. 61 KiB is the least that start-up takes; up to 92 KiB
//             the pool has room for one arena only, at 96 KiB for a second.
//             16 KiB, which start-up refuses, is an eighth of the inputs.
//
// The rules: at every key wait the answer holds at most 255 bytes, the
// StringStack is empty and the string store is sound; at the end the store is
// sound, the StringStack is empty unless a run-time error broke off a
// statement, the exit status is 0, and the transcript holds no control code.
// A run on the hardware arithmetic is run again on the software model, which
// must give the same transcript.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/daycountProgram.h"
#include "platform/keyDecoder.h"
#include "platform/memoryPlatform.h"
#include "platform/transcriptLines.h"
#include "runtime/hardwareExtended.h"
#include "strings/stringStoreCheck.h"
#include "tests/support/transcriptCheck.h"

namespace daycount::fuzzing {

namespace pipeSession {

// The in-memory host writing the pipe host's transcript, with a look at the
// program at every key wait.
class SessionHost final : public platform::MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;

  std::optional<platform::Key> readKey() override {
    if (program_ != nullptr) noteKeyWait();
    const std::optional<platform::Key> key = MemoryPlatform::readKey();
    lineBegins_ = key && key->character == 13;  // Enter: the next wait begins a line
    return key;
  }
  void writeStandardOutput(std::string_view text) override { transcript_.append(text); }
  void restoreHandlers() override {
    if (finalScreenWritten_) return;
    finalScreenWritten_ = true;
    platform::appendFinalScreen(*this, transcript_);
  }

  void watch(DaycountProgram& program) { program_ = &program; }
  const std::string& transcript() const { return transcript_; }
  const std::string& violation() const { return violation_; }
  void note(std::string violation) {
    if (violation_.empty()) violation_ = std::move(violation);
  }

 protected:
  void windowScrolling() override { platform::appendTranscriptRow(*this, 1, transcript_); }

 private:
  void noteKeyWait() {
    if (program_->answer().length > AnswerLine::maximumLength) note("answer longer than 255 bytes");
    if (program_->strings().stack().top != 0) note("StringStack not empty at a key wait");
    // The store changes only between lines: looked at when a line begins.
    if (lineBegins_) {
      if (const std::string fault = checkStringStore(program_->store()); !fault.empty()) {
        note("string store at a key wait: " + fault);
      }
    }
  }

  DaycountProgram* program_ = nullptr;
  std::string transcript_;
  std::string violation_;
  bool finalScreenWritten_ = false;
  bool lineBegins_ = true;
};

struct Host {
  platform::MachineAnswers answers;
  std::vector<std::string> environment;
};

inline Host hostOf(std::uint8_t choice) {
  constexpr std::array<std::uint8_t, 5> modes{3, 0, 1, 2, 7};
  constexpr std::array<std::uint32_t, 8> memoryKib{640, 1024, 72, 16, 61, 64, 68, 96};
  Host host;
  const unsigned modeIndex = choice & 7;
  host.answers.startMode = modeIndex < modes.size() ? modes[modeIndex] : 3;
  host.answers.coprocessorInstalled = hostHasHardwareExtended();
  host.answers.memoryKib = memoryKib[(choice >> 5) & 7];
  if ((choice & 8) != 0) host.environment.emplace_back("87=N");
  if ((choice & 16) != 0) host.environment.emplace_back("CGASNOWCHK=Y");
  return host;
}

struct Session {
  std::string violation;  // the first rule broken, empty when none
  std::string transcript;
};

inline Session runSession(Host chosen, const std::vector<platform::Key>& keys) {
  SessionHost host(chosen.answers, std::move(chosen.environment));
  for (const platform::Key key : keys) host.pushKey(key);
  RuntimeCore core(host);
  DaycountProgram program(core);
  host.watch(program);
  const int status = startProgram(core, program);

  const auto firstViolation = [&]() -> std::string {
    if (!host.violation().empty()) return host.violation();
    if (status != 0) return "exit status " + std::to_string(status);
    if (program.bodyBegun()) {
      if (core.work.currentErrorCode == 0 && program.strings().stack().top != 0) {
        return "StringStack not empty at the end";
      }
      if (const std::string fault = checkStringStore(program.store()); !fault.empty()) {
        return "string store at the end: " + fault;
      }
    }
    if (const std::string fault = checkTranscript(host.transcript(), host.columns());
        !fault.empty()) {
      return "transcript: " + fault;
    }
    return {};
  };
  return {firstViolation(), host.transcript()};
}

}  // namespace pipeSession

inline std::string checkPipeSession(const std::uint8_t* data, std::size_t size) {
  using namespace pipeSession;
  platform::KeyDecoder decoder(platform::KeyInput::pipe);
  for (std::size_t i = 1; i < size; ++i) decoder.feed(data[i]);
  decoder.endOfInput();
  std::vector<platform::Key> keys;
  while (const auto key = decoder.takeKey()) keys.push_back(*key);

  const Host chosen = hostOf(size > 0 ? data[0] : 0);
  const Session session = runSession(chosen, keys);
  if (!session.violation.empty()) return session.violation;
  // A run on the hardware arithmetic has its twin on the software model: the
  // same transcript, byte for byte.
  if (chosen.answers.coprocessorInstalled &&
      std::find(chosen.environment.begin(), chosen.environment.end(), "87=N") ==
          chosen.environment.end()) {
    Host software = chosen;
    software.environment.emplace_back("87=N");
    const Session twin = runSession(software, keys);
    if (!twin.violation.empty()) return "with 87=N: " + twin.violation;
    if (twin.transcript != session.transcript) {
      return "the software arithmetic gives another transcript";
    }
  }
  return {};
}

}  // namespace daycount::fuzzing
