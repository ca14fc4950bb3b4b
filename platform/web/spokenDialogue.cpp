#include "platform/web/spokenDialogue.h"

#include <iterator>
#include <utility>

#include "platform/transcriptLines.h"

namespace daycount::platform {

namespace {

std::string lineOf(const PcMachine& machine, int row) {
  std::string line;
  appendTranscriptRow(machine, row, line);
  line.pop_back();  // the line's "\n"
  return line;
}

bool isFull(const PcMachine& machine, int row) {
  return machine.rowLength(row) == machine.columns();
}

}  // namespace

void SpokenDialogue::keyWanted(const PcMachine& machine) {
  const int row = machine.cursorRow();
  if (row < row_) {
    // The cursor went back up (the screen cleared, or an answer erased back
    // over a wrap): that row is spoken again from its start.
    row_ = row;
    spoken_.clear();
    asked_ = false;
  }
  speakRowsBefore(machine, row);
  // An empty row asks nothing: the cursor has only wrapped onto it (a typed
  // answer running on), and what runs on waits for the row's text.
  if (asked_ || machine.rowLength(row) == 0) return;
  asked_ = true;
  speakRest(machine, row, false);  // a question is spoken when asked, full row or not
}

void SpokenDialogue::windowScrolling(const PcMachine& machine) {
  if (row_ > 1) {
    --row_;
    return;
  }
  speakRest(machine, 1, isFull(machine, 1));
  spoken_.clear();
  asked_ = false;
}

void SpokenDialogue::runEnded(const PcMachine& machine) {
  speakRowsBefore(machine, machine.rows() + 1);
  if (!runningOn_.empty()) speak({}, false);
}

std::vector<std::string> SpokenDialogue::takeLines() {
  std::vector<std::string> lines(std::make_move_iterator(lines_.begin()),
                                 std::make_move_iterator(lines_.end()));
  lines_.clear();
  return lines;
}

void SpokenDialogue::speakRowsBefore(const PcMachine& machine, int row) {
  for (; row_ < row; ++row_) {
    speakRest(machine, row_, isFull(machine, row_));
    spoken_.clear();
    asked_ = false;
  }
}

void SpokenDialogue::speakRest(const PcMachine& machine, int row, bool full) {
  std::string line = lineOf(machine, row);
  std::string rest;
  if (!spoken_.empty() && line.starts_with(spoken_)) {
    // What was typed after the question: the answer, without the blank that
    // parts it from the question.
    rest = line.substr(spoken_.size());
    const std::size_t first = rest.find_first_not_of(' ');
    rest.erase(0, first == std::string::npos ? rest.size() : first);
  } else {
    rest = line;
  }
  spoken_ = std::move(line);
  speak(std::move(rest), full);
}

void SpokenDialogue::speak(std::string text, bool runsOn) {
  text.insert(0, std::exchange(runningOn_, {}));
  if (runsOn) {
    runningOn_ = std::move(text);
    return;
  }
  if (text.empty()) return;
  if (lines_.size() == keptLines) lines_.pop_front();
  lines_.push_back(std::move(text));
}

}  // namespace daycount::platform
