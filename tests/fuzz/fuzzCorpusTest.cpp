// The fuzz targets' corpora as regression tests: every file of
// fuzz/corpus/<target>/ goes through the same check the target runs under
// libFuzzer, so the inputs that once broke a rule (and the seeds) are tried
// in every ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/batchCheck.h"
#include "fuzz/keyInputCheck.h"
#include "fuzz/pipeSessionCheck.h"

namespace daycount {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  std::string (*check)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"keyInput", fuzzing::checkKeyInput},
    {"pipeSession", fuzzing::checkPipeSession},
    {"batch", fuzzing::checkBatch},
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryInputKeepsTheRules) {
  const fs::path folder = fs::path(DAYCOUNT_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no corpus in " << folder;
  for (const fs::path& input : inputs) {
    std::ifstream file(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(GetParam().check(bytes.data(), bytes.size()), "") << input.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace daycount
