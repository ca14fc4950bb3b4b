// The dialogue as a screen reader hears it: the page's live region is given
// each line of the screen once it is complete, in order, as the glyph text of
// the row's transcript line (transcriptLines.h), so the grid itself, which
// changes in place, need never be read out.
//
// A line is complete
//   - when the program waits for a key on it: the question, spoken when asked
//     (waiting on that row again, while an answer is typed, speaks nothing);
//   - when the cursor has left it or a scroll pushes it off the window: what
//     of it was not spoken yet (the answer at Enter, a result line, a blank
//     line speaks nothing);
//   - at the end of the run: every line left (the error report, the closing
//     lines).
// A row filled to its last column runs on into the next one, as the window's
// wrap wrote it: the two are spoken as one line ("Jul" and "ian date" make
// "Julian date"; a wrap that fell on a blank parts two words and is left as
// two lines). Of a long run of lines without a key wait (a large paste)
// only the last `keptLines` wait to be taken: nobody hears thousands of lines
// that went by at once.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pcMachine.h"

namespace daycount::platform {

class SpokenDialogue {
 public:
  static constexpr std::size_t keptLines = 100;

  // The program is about to wait for a key.
  void keyWanted(const PcMachine& machine);
  // The text window is about to scroll up: row 1 still holds the line that leaves.
  void windowScrolling(const PcMachine& machine);
  // The run has ended.
  void runEnded(const PcMachine& machine);

  // The lines completed since the last call, oldest first.
  std::vector<std::string> takeLines();

 private:
  // Speaks what is left of the rows from row_ up to `row` (not included).
  void speakRowsBefore(const PcMachine& machine, int row);
  // Speaks what of `row` was not spoken yet; a full row waits for the next.
  void speakRest(const PcMachine& machine, int row, bool full);
  void speak(std::string_view text, bool runsOn);

  int row_ = 1;            // the first row not wholly spoken
  std::string spoken_;     // what of it was spoken: the start of its line
  bool asked_ = false;     // whether the program has waited on it
  std::string runningOn_;  // a full row's text, waiting for the row it runs into
  std::string line_;       // the row being spoken
  // The lines waiting to be taken, the oldest at first_: a ring whose strings
  // keep their room, as a long paste speaks a line at every scroll.
  std::array<std::string, keptLines> lines_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;  // [0, keptLines]
};

}  // namespace daycount::platform
