// The pipe host on its own channels: a reader that records every write, and
// input that arrives in blocks as a pipe delivers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/daycountProgram.h"
#include "platform/pipeHost.h"
#include "platform/transcriptLines.h"

namespace daycount::platform {
namespace {

class RecordedOutput : public OutputBuffer {
 public:
  std::string written;
  std::size_t largestWrite = 0;

 protected:
  std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken&) override {
    written.append(bytes, count);
    largestWrite = std::max(largestWrite, count);
    return count;
  }
};

// Input handed over in blocks of up to `blockBytes`, as a pipe's reads give it.
class ScriptedPipe final : public PipeHost {
 public:
  ScriptedPipe(std::string input, std::size_t blockBytes, std::unique_ptr<RecordedOutput> output)
      : PipeHost({}, {}, std::move(output)), input_(std::move(input)), blockBytes_(blockBytes) {}

  void restoreHandlers() override { finishTranscript(); }

 protected:
  std::size_t readInput(std::uint8_t* into, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, blockBytes_, input_.size() - read_});
    std::copy_n(input_.data() + read_, n, into);
    read_ += n;
    return n;
  }

 private:
  std::string input_;
  std::size_t blockBytes_;
  std::size_t read_ = 0;
};

// A whole session's answers arrive in one read, so the host never waits for
// input while it writes its megabytes of transcript: the rows leaving the
// screen must leave in writes of a block each, not gather until the end. One
// conversion alone, in blocks of every size, gives the same transcript.
TEST(PipeHost, WritesEveryBlockOnceFullWhateverTheInputsBlocks) {
  std::string answers;
  const int conversions = 3000;
  for (int i = 0; i < conversions; ++i) answers += "J\n1\n1\n2000\nAD\nY\n";
  answers += "G\n5\n10\n1582\nAD\nN\n";
  ASSERT_LE(answers.size(), std::size_t{65536}) << "the answers fit in one read";

  auto output = std::make_unique<RecordedOutput>();
  const RecordedOutput& recorded = *output;
  ScriptedPipe host(answers, answers.size(), std::move(output));
  EXPECT_EQ(runDaycount(host), 0);
  EXPECT_LE(recorded.largestWrite, PipeHost::outputBlockBytes + transcriptLineBytes);
  EXPECT_GT(recorded.written.size(), conversions * std::size_t{400});

  std::string one;
  for (const std::size_t blockBytes : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
    auto blockOutput = std::make_unique<RecordedOutput>();
    const RecordedOutput& blockRecorded = *blockOutput;
    ScriptedPipe blockHost("J\n1\n1\n2000\nAD\nN\n", blockBytes, std::move(blockOutput));
    EXPECT_EQ(runDaycount(blockHost), 0);
    if (one.empty()) one = blockRecorded.written;
    EXPECT_EQ(blockRecorded.written, one) << blockBytes;
  }
  EXPECT_NE(one.find("(Julian Day number is  2451558 )\n"), std::string::npos) << one;
  EXPECT_EQ(recorded.written.substr(0, one.find("Do you want to input")),
            one.substr(0, one.find("Do you want to input")));
}

}  // namespace
}  // namespace daycount::platform
