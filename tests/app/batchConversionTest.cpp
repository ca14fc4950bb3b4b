// Many dates at once on the in-memory streams: the rows of accepted and of
// failed requests, what a failed request leaves for the next, the sources
// and the exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batchConversion.h"
#include "app/batchRequests.h"
#include "platform/memoryBatchStreams.h"

namespace daycount {
namespace {

struct BatchResult {
  int status = -1;
  std::string output;
  std::string error;
};

// The rows after the header.
BatchResult convert(const std::string& input, std::vector<std::string> environment = {},
                    bool terminal = false) {
  platform::MemoryBatchStreams streams;
  streams.addSource("-", input);
  streams.setOutputIsTerminal(terminal);
  platform::MachineAnswers answers;
  answers.coprocessorInstalled = true;
  BatchResult result;
  result.status = runBatch({}, streams, answers, std::move(environment));
  result.output = streams.output();
  result.error = streams.error();
  EXPECT_EQ(result.output.rfind(batchHeader, 0), 0u) << result.output;
  if (result.output.rfind(batchHeader, 0) == 0) result.output.erase(0, batchHeader.size());
  return result;
}

const std::vector<std::vector<std::string>> bothArithmeticModels = {{"87=Y"}, {"87=N"}};

TEST(BatchConversion, AcceptedRequestsShowTheResultBlocksNumbers) {
  const struct {
    std::string request;
    std::string row;
  } cases[] = {
      {"J 1 1 2000 AD", "J,1,1,2000,AD,G,14,1,2000,AD,2451558,"},
      {"G,1,1,2000,AD", "G,1,1,2000,AD,J,19,12,1999,AD,2451545,"},
      {"j 1 1 4713 bc", "J,1,1,4713,BC,G,24,11,4714,BC,0,"},
      {"J 1 1 1 AD", "J,1,1,1,AD,G,30,12,1,BC,1721424,"},
      {"g 31 12 1 BC", "G,31,12,1,BC,J,2,1,1,AD,1721425,"},
      {"G 1 1 4800 BC", "G,1,1,4800,BC,J,8,2,4800,BC,-31738,"},
      {"J 1 1 4800 BC", "J,1,1,4800,BC,G,24,11,4801,BC,-31776,"},
      {"J 31 12 4800 AD", "J,31,12,4800,AD,G,3,2,4801,AD,3474623,"},
      {"G 31 2 2000 AD", "G,31,2,2000,AD,J,18,2,2000,AD,2451606,"},
      // Answers as the dialogue reads them: the stored value is shown.
      {"G 1.5 1 2000 AD", "G,1.5,1,2000,AD,J,19.5,12,1999,AD,2451546,"},
      {"G 1.1 1 2000 AD", "G,1.1,1,2000,AD,J,19,12,1999,AD,2451545,"},
      {"\"G\" &H1F &O14 1E3 \"ad\"", "G,31,12,1000,AD,J,25,12,1000,AD,2086667,"},
      {"J 0012abc +1 0002000 AD", "J,12,1,2000,AD,G,25,1,2000,AD,2451569,"},
      {"J 3D1 &B1 2.000E3 AD", "J,30,1,2000,AD,G,12,2,2000,AD,2451587,"},
  };
  for (const auto& environment : bothArithmeticModels) {
    for (const auto& c : cases) {
      const BatchResult result = convert(c.request + "\n", environment);
      EXPECT_EQ(result.output, c.row + "\n") << c.request << " " << environment[0];
      EXPECT_EQ(result.status, batchAllConverted) << c.request;
      EXPECT_EQ(result.error, "");
    }
  }
}

// Every rejection rule and a run-time error, each followed by a request that
// still converts.
TEST(BatchConversion, FailedRequestsGetTheirFieldsAndAnError) {
  const std::string next = "J 1 1 2000 AD";
  const std::string nextRow = "J,1,1,2000,AD,G,14,1,2000,AD,2451558,";
  const struct {
    std::string request;
    std::string row;
  } cases[] = {
      {"X 1 1 2000 AD", "X,1,1,2000,AD,,,,,,,calendar: not J or G"},
      {"Julian 1 1 2000 AD", "Julian,1,1,2000,AD,,,,,,,calendar: not J or G"},
      {"J 0 1 2000 AD", "J,0,1,2000,AD,,,,,,,day: not a number from 1 to 31"},
      {"J 32 1 2000 AD", "J,32,1,2000,AD,,,,,,,day: not a number from 1 to 31"},
      {"J 31.5 1 2000 AD", "J,31.5,1,2000,AD,,,,,,,day: not a number from 1 to 31"},
      {"J abc 1 2000 AD", "J,abc,1,2000,AD,,,,,,,day: not a number from 1 to 31"},
      {"J,,1,2000,AD", "J,,1,2000,AD,,,,,,,day: not a number from 1 to 31"},
      {"J 1 0 2000 AD", "J,1,0,2000,AD,,,,,,,month: not a number from 1 to 12"},
      {"J 1 13 2000 AD", "J,1,13,2000,AD,,,,,,,month: not a number from 1 to 12"},
      {"J 1 1 0 AD", "J,1,1,0,AD,,,,,,,year: not a number from 1 to 4800"},
      {"J 1 1 4801 AD", "J,1,1,4801,AD,,,,,,,year: not a number from 1 to 4800"},
      {"J 1 1 &HFFFF AD", "J,1,1,&HFFFF,AD,,,,,,,year: not a number from 1 to 4800"},
      {"J 1 1 2000 Ad", "J,1,1,2000,Ad,,,,,,,era: not AD or BC"},
      {"J 1 1 2000 A.D.", "J,1,1,2000,A.D.,,,,,,,era: not AD or BC"},
      // The first field the dialogue would reject names the error.
      {"X 0 13 0 B", "X,0,13,0,B,,,,,,,calendar: not J or G"},
      {"J 0 1E100 0 B", "J,0,1E100,0,B,,,,,,,day: not a number from 1 to 31"},
      // A number beyond binary32 faults in its store, before any range test.
      {"J 1E100 1 2000 AD", "J,1E100,1,2000,AD,,,,,,,run-time error 6: overflow"},
      {"J 1 1 -1E39 AD", "J,1,1,-1E39,AD,,,,,,,run-time error 6: overflow"},
      {"G 1 1E39 2000 AD", "G,1,1E39,2000,AD,,,,,,,run-time error 6: overflow"},
      // Beyond the working format the reading gives 2^127, which binary32 holds.
      {"G 1 1D5000 2000 AD", "G,1,1D5000,2000,AD,,,,,,,month: not a number from 1 to 12"},
      {"J 1 1 2000", "J,1,1,2000,,,,,,,,\"line has 4 fields, needs 5\""},
      {"J", "J,,,,,,,,,,,\"line has 1 fields, needs 5\""},
      {"J 1 1 2000 AD,", "J,1,1,2000,\"AD,\",,,,,,,\"line has 6 fields, needs 5\""},
      {"J 1 1 2000 AD extra \"quoted\"",
       "J,1,1,2000,\"AD extra \"\"quoted\"\"\",,,,,,,\"line has 7 fields, needs 5\""},
  };
  for (const auto& environment : bothArithmeticModels) {
    for (const auto& c : cases) {
      const BatchResult result = convert(c.request + "\n" + next + "\n", environment);
      EXPECT_EQ(result.output, c.row + "\n" + nextRow + "\n") << c.request << " " << environment[0];
      EXPECT_EQ(result.status, batchRowFailed) << c.request;
    }
  }
}

// A run-time error breaks off its request in the middle of a statement;
// nothing it leaves (the unit's state, the string store and stack, the
// variables of the failed request) may reach the next: each request after one
// that failed gives the row it gives alone.
TEST(BatchConversion, RunTimeErrorLeavesNothingForTheNextRequest) {
  const std::string failures[] = {"J 1E100 1 2000 AD", "G 1 1 1E39 BC", "j 1 1E4000 1 ad"};
  const std::string requests[] = {"J 1 1 2000 AD", "g 1.5 2.5 4800.5 bc", "\"J\" &H1F 12 1 AD",
                                  "G 1 1 1 BC"};
  for (const auto& environment : bothArithmeticModels) {
    for (const std::string& request : requests) {
      const std::string alone = convert(request + "\n", environment).output;
      for (const std::string& failure : failures) {
        const BatchResult result =
            convert(failure + "\n" + request + "\n" + failure + "\n" + request + "\n", environment);
        const std::string failedRow = result.output.substr(0, result.output.find('\n') + 1);
        EXPECT_EQ(result.output, failedRow + alone + failedRow + alone)
            << failure << " / " << request << " " << environment[0];
      }
    }
  }
}

TEST(BatchConversion, SkipsEmptyAndCommentLinesAndTakesEveryLineEnd) {
  const BatchResult result =
      convert("# dates\n\n   \nJ 1 1 2000 AD\r\n  # J 0 0 0 AD\n\tG 1 1 2000 AD");
  EXPECT_EQ(result.output,
            "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n"
            "G,1,1,2000,AD,J,19,12,1999,AD,2451545,\n");
  EXPECT_EQ(result.status, batchAllConverted);
  EXPECT_EQ(convert("").output, "");
  EXPECT_EQ(convert("").status, batchAllConverted);
}

// The fields of a failed request go to a terminal without control codes, and
// to a file or pipe as they were read.
TEST(BatchConversion, FailedFieldsReachATerminalWithoutControlCodes) {
  const std::string request = "J \x1b[2J 1 2000 \x1b]0;x\x07\n";
  EXPECT_EQ(convert(request, {}, true).output,
            "J,\\x1B[2J,1,2000,\\x1B]0;x\\x07,,,,,,,day: not a number from 1 to 31\n");
  EXPECT_EQ(convert(request, {}, false).output,
            "J,\x1b[2J,1,2000,\x1b]0;x\x07,,,,,,,day: not a number from 1 to 31\n");
}

TEST(BatchConversion, SourcesInOrderAndAnUnreadableOneReported) {
  platform::MemoryBatchStreams streams;
  streams.addSource("first", "J 1 1 2000 AD\n");
  streams.addSource("-", "G 1 1 2000 AD\n");
  streams.addSource("last", "X 1 1 2000 AD\n");
  const int status = runBatch({"first", "missing\x1b[2J", "-", "last"}, streams, {}, {});
  EXPECT_EQ(status, batchCannotRead);
  EXPECT_EQ(streams.output(), std::string(batchHeader) +
                                  "J,1,1,2000,AD,G,14,1,2000,AD,2451558,\n"
                                  "G,1,1,2000,AD,J,19,12,1999,AD,2451545,\n"
                                  "X,1,1,2000,AD,,,,,,,calendar: not J or G\n");
  EXPECT_EQ(streams.error(), "daycount: cannot open 'missing\\x1B[2J'\n");
}

TEST(BatchConversion, StartUpRefusalIsAnErrorWithoutRows) {
  platform::MemoryBatchStreams streams;
  streams.addSource("-", "J 1 1 2000 AD\n");
  platform::MachineAnswers answers;
  answers.memoryKib = 1;
  EXPECT_EQ(runBatch({}, streams, answers, {}), batchCannotRead);
  EXPECT_EQ(streams.output(), "");
  EXPECT_EQ(streams.error(), "daycount: Program too big\n");
}

}  // namespace
}  // namespace daycount
