#include "platform/batchStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memoryBatchStreams.h"

namespace daycount::platform {
namespace {

std::vector<std::string> linesOf(MemoryBatchStreams& streams) {
  std::vector<std::string> lines;
  for (std::string line; streams.readLine(line);) lines.push_back(line);
  return lines;
}

// The memory form hands its bytes over a few at a time: lines cross refills.
TEST(BatchStreams, SplitsLinesAtLfAndCrLf) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"J 1 1 2000 AD\n", {"J 1 1 2000 AD"}},
      {"J 1 1 2000 AD", {"J 1 1 2000 AD"}},
      {"first line\r\nsecond\n\nfourth", {"first line", "second", "", "fourth"}},
      // Only the CR of a CR LF belongs to the line end.
      {"a\rb\r\r\n\r", {"a\rb\r", "\r"}},
      {std::string(70000, 'x') + "\ny\n", {std::string(70000, 'x'), "y"}},
  };
  for (const auto& c : cases) {
    MemoryBatchStreams streams;
    streams.addSource("-", c.text);
    ASSERT_TRUE(streams.openSource("-"));
    EXPECT_EQ(linesOf(streams), c.lines) << c.text.substr(0, 40);
    EXPECT_FALSE(streams.readFailed());
  }
}

TEST(BatchStreams, OpensOnlyKnownSourcesAndStartsEachAfresh) {
  MemoryBatchStreams streams;
  streams.addSource("one", "a\nb");
  streams.addSource("two", "c\n");
  EXPECT_FALSE(streams.openSource("three"));
  std::string line;
  EXPECT_FALSE(streams.readLine(line));
  ASSERT_TRUE(streams.openSource("one"));
  ASSERT_TRUE(streams.readLine(line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(streams.openSource("two"));
  EXPECT_EQ(linesOf(streams), std::vector<std::string>{"c"});
}

// A source that fails after its first bytes, and that notes what standard
// output held at each read.
class FailingSource final : public BufferedBatchStreams {
 public:
  explicit FailingSource(std::string first)
      : BufferedBatchStreams(std::make_unique<Collected>(written_)), first_(std::move(first)) {}
  void writeError(std::string_view) override {}
  bool outputIsTerminal() const override { return false; }

  std::vector<std::string> outputAtReads;

 protected:
  bool openBytes(std::string_view) override { return true; }
  std::ptrdiff_t readBytes(char* into, std::size_t) override {
    outputAtReads.push_back(written_);
    if (first_.empty()) return -1;
    const std::size_t count = first_.size();
    first_.copy(into, count);
    first_.clear();
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  class Collected final : public OutputBuffer {
   public:
    explicit Collected(std::string& into) : into_(into) {}

   protected:
    std::size_t writeOnce(const char* bytes, std::size_t count, NothingTaken&) override {
      into_.append(bytes, count);
      return count;
    }

   private:
    std::string& into_;
  };
  std::string written_;
  std::string first_;
};

// A line cut off by a failed read is no request; what was written before a
// read that may wait is out by then, so a script can wait for each row.
TEST(BatchStreams, ReadFailureAndOutputBeforeEachRead) {
  FailingSource streams("whole\ncut");
  ASSERT_TRUE(streams.openSource("x"));
  std::string line;
  ASSERT_TRUE(streams.readLine(line));
  EXPECT_EQ(line, "whole");
  streams.writeOutput("row\n");
  EXPECT_FALSE(streams.readLine(line));
  EXPECT_TRUE(streams.readFailed());
  EXPECT_EQ(streams.outputAtReads, (std::vector<std::string>{"", "row\n"}));
}

}  // namespace
}  // namespace daycount::platform
