#include "platform/web/spokenDialogue.h"

#include <algorithm>

#include "platform/transcriptLines.h"

namespace daycount::platform {

namespace {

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
  std::vector<std::string> lines;
  lines.reserve(count_);
  for (std::size_t i = 0; i < count_; ++i) lines.push_back(lines_[(first_ + i) % keptLines]);
  first_ = 0;
  count_ = 0;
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
  line_.clear();
  appendTranscriptRow(machine, row, line_);
  line_.pop_back();  // the line's "\n"
  std::string_view rest = line_;
  if (!spoken_.empty() && rest.starts_with(spoken_)) {
    // What was typed after the question: the answer, without the blank that
    // parts it from the question.
    rest.remove_prefix(spoken_.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  }
  speak(rest, full);
  spoken_ = line_;
}

void SpokenDialogue::speak(std::string_view text, bool runsOn) {
  if (runsOn) {
    runningOn_ += text;
    return;
  }
  if (runningOn_.empty() && text.empty()) return;
  // The next place in the ring; when it is full, the oldest line's.
  std::string& line = lines_[(first_ + count_) % keptLines];
  if (count_ < keptLines) {
    ++count_;
  } else {
    first_ = (first_ + 1) % keptLines;
  }
  line.assign(runningOn_).append(text);
  runningOn_.clear();
}

}  // namespace daycount::platform
