// The in-memory host for tests: the PC model with a queue of keys, standard
// output captured in a string, and the grid readable cell by cell.
#pragma once

#include <deque>
#include <string>

#include "platform/pcMachine.h"

namespace daycount::platform {

class MemoryPlatform : public PcMachine {
 public:
  explicit MemoryPlatform(const MachineAnswers& answers = {},
                          std::vector<std::string> environment = {})
      : PcMachine(answers, std::move(environment)) {}

  void writeStandardOutput(std::string_view text) override { standardOutput_.append(text); }
  std::optional<Key> readKey() override;

  void pushKey(Key key) { keys_.push_back(key); }
  // Each byte as the key that types it; "\r" or "\n" as Enter, "\b" as Backspace.
  void typeText(std::string_view text);
  // typeText of the line, then Enter.
  void typeLine(std::string_view line);
  std::size_t keysLeft() const { return keys_.size(); }

  const std::string& standardOutput() const { return standardOutput_; }
  // The bytes of a row (from 1), its trailing blank cells dropped.
  std::string rowText(int row) const;

 private:
  std::deque<Key> keys_;
  std::string standardOutput_;
};

}  // namespace daycount::platform
