// The PC model for a program that shows no screen and reads no keys (many
// dates at once): its grid stays in memory, a read of a key finds none, and
// what it writes to standard output (a start-up refusal) is kept for the
// caller to report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/pcMachine.h"

namespace daycount::platform {

class QuietMachine final : public PcMachine {
 public:
  QuietMachine(const MachineAnswers& answers, std::vector<std::string> environment)
      : PcMachine(answers, std::move(environment)) {}

  void writeStandardOutput(std::string_view text) override { standardOutput_.append(text); }
  std::optional<Key> readKey() override { return std::nullopt; }

  const std::string& standardOutput() const { return standardOutput_; }

 private:
  std::string standardOutput_;
};

}  // namespace daycount::platform
