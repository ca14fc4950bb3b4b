// Runs the whole program on the in-memory host and collects what stood on the
// screen, as the pipe-mode transcript does: every row pushed off the top of the
// window by a scroll, then the rows of the final screen, trailing blank rows
// dropped.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/daycountProgram.h"
#include "platform/memoryPlatform.h"

namespace daycount::testing {

class TranscriptPlatform : public platform::MemoryPlatform {
 public:
  using MemoryPlatform::MemoryPlatform;

  void moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                 std::uint16_t count) override {
    // The window scroll moves row 2 onto row 1: row 1 leaves the screen.
    if (segment == displaySegment() && destination == 0 && source == 2 * columns()) {
      pushedOff_.push_back(rowText(1));
    }
    MemoryPlatform::moveCells(segment, destination, source, count);
  }
  // The window's scroll as its copy, seen above, and its fill.
  void scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                        std::uint8_t rows, std::uint8_t attribute) override {
    Platform::scrollTextWindow(segment, offset, columns, rows, attribute);
  }

  std::vector<std::string> transcript() const {
    std::vector<std::string> rows = pushedOff_;
    for (int row = 1; row <= this->rows(); ++row) rows.push_back(rowText(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

 private:
  std::vector<std::string> pushedOff_;
};

struct ProgramRun {
  int exitStatus = -1;
  std::vector<std::string> transcript;
};

// The test run's own "87" entry, if any, so that the suite runs on the model
// it names (`env 87=N ctest`, `env 87=Y ctest`); without it the in-memory host reports
// no coprocessor and the software model runs.
inline std::vector<std::string> withTestSwitches(std::vector<std::string> environment) {
  if (const char* value = std::getenv("87")) environment.push_back(std::string("87=") + value);
  return environment;
}

// Types each answer followed by Enter, runs the program to its end.
inline ProgramRun runProgram(const std::vector<std::string_view>& answers,
                             platform::MachineAnswers machine = {},
                             std::vector<std::string> environment = {}) {
  TranscriptPlatform host(machine, withTestSwitches(std::move(environment)));
  for (const std::string_view answer : answers) host.typeLine(answer);
  ProgramRun run;
  run.exitStatus = runDaycount(host);
  run.transcript = host.transcript();
  return run;
}

}  // namespace daycount::testing
