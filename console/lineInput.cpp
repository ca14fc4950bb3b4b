// Line input: one question asked (its prompt, "? ", the typed answer, the line
// end) and the line editor behind it.
//
// Keys the editor knows, as the BIOS keyboard service delivers them
// (character code, scan code):
//   8            Backspace (also Ctrl+H): erase the last byte
//   0 / 4Bh      Left arrow: the same as Backspace
//   27           Esc: erase the whole answer back to where it began
//   13           Enter (also Ctrl+M): the answer is complete
// Every other key is one byte of the answer, echoed as that byte's glyph:
// Tab is 9, Ctrl+Enter 10, keys without a character (Right arrow, Delete, the
// function keys, ...) are 0. At 255 bytes further bytes are refused silently.
// The answer only grows or shrinks at its end.
#include "console/lineInput.h"

#include <algorithm>

#include "console/consoleOutput.h"
#include "platform/biosKeys.h"
#include "platform/fastPaths.h"
#include "platform/textGrid.h"
#include "runtime/programEnd.h"

namespace daycount {

namespace {

constexpr std::uint8_t backspaceKey = platform::backspaceKey.character;
constexpr std::uint8_t escKey = platform::escKey.character;
constexpr std::uint8_t enterKey = platform::enterKey.character;
constexpr std::uint8_t leftArrowScan = platform::scanCode::left;

}  // namespace

void LineInput::writeQuestion(const QuestionDescriptor& question) {
  static constexpr std::uint8_t questionMark[] = {'?', ' '};
  // No fit rule: the prompt starts at the cursor and wraps like any output.
  const auto write = [&](const std::uint8_t* bytes, std::size_t n) {
    console_.writeRun(bytes, static_cast<std::uint16_t>(n));
  };
  std::span<const std::uint8_t> prompt;
  if (question.prompt != QuestionDescriptor::noPrompt) {
    prompt = constantText(constants_, question.prompt);
  }
  if (question.noQuestionMark) {
    write(prompt.data(), prompt.size());
    return;
  }
  // The prompt and "? " as one run: the cells, the cursor and its BIOS word
  // end as the writes one after the other leave them, wrapping or not. Every
  // prompt the program asks with fits in a row's width with its "? ".
  std::array<std::uint8_t, platform::wideColumns> joined;
  if (prompt.size() <= joined.size() - sizeof questionMark) {
    const auto end = std::copy(prompt.begin(), prompt.end(), joined.begin());
    std::copy(std::begin(questionMark), std::end(questionMark), end);
    write(joined.data(), prompt.size() + sizeof questionMark);
    return;
  }
  write(prompt.data(), prompt.size());
  write(questionMark, sizeof questionMark);
}

void LineInput::beginInput(const QuestionDescriptor& question) {
  writeQuestion(question);
  readLine();
  if (!question.noLineEnd) console_.endLine();
}

void LineInput::readLine() {
  answer_.readPosition = 0;
  answer_.length = 0;
  const bool wasHidden = console_.showCursor();
  for (;;) {
    platform::Key key;
    if (!takeTypedRun(key)) key = readKey();
    // The usual key, a byte of the answer, is told apart first.
    if (platform::isAnswerByte(key.character)) {
      takeByte(key.character);
    } else if (key.character == backspaceKey || (key.character == 0 && key.scan == leftArrowScan)) {
      if (answer_.length > 0) eraseLastCharacter();
    } else if (key.character == escKey) {
      while (answer_.length > 0) eraseLastCharacter();
    } else if (key.character == enterKey) {
      break;
    } else {
      takeByte(key.character);
    }
  }
  answer_.bytes[answer_.length] = 0;
  answer_.remaining = answer_.length;
  if (wasHidden) console_.hideCursor();
}

platform::Key LineInput::readKey() {
  const std::optional<platform::Key> key = host_.readKey();
  // No key will ever come: the program ends as at its normal end, writing nothing more.
  if (!key) termination_.endProgram();
  return *key;
}

// Called only by readLine, which keeps the cursor shown while it runs.
inline void LineInput::takeByte(std::uint8_t byte) {
  if (roomInAnswer() == 0) return;
  answer_.bytes[answer_.length++] = byte;
  console_.writeChar(byte, CursorKnown::shown);
}

// A run of n typed bytes echoed at once leaves the cells, the cursor and its
// BIOS word as n calls of takeByte do, as long as each of those would have
// been taken and written inside the row: the run holds no more than the
// answer's room and ends before the row's last cell.
inline bool LineInput::takeTypedRun(platform::Key& key) {
  if constexpr (!fastPaths) return false;
  const int most = std::min(console_.roomOnRow(), roomInAnswer());
  if (most <= 0) return false;
  std::uint8_t* const run = answer_.bytes.data() + answer_.length;
  platform::TypedKeys typed;
  view_.takeTypedKeys(run, static_cast<std::uint16_t>(most), typed);
  if (typed.bytes != 0) {
    answer_.length = static_cast<std::uint16_t>(answer_.length + typed.bytes);
    console_.writeRun(run, typed.bytes, CursorKnown::shown);
  }
  key = typed.key;
  return typed.keyAfter;
}

void LineInput::eraseLastCharacter() {
  --answer_.length;
  moveCursorBack();
  console_.writeChar(' ');
  moveCursorBack();
}

void LineInput::moveCursorBack() {
  const ConsoleState& state = console_.state();
  // A pending wrap scrolls first, so the erased byte is found where it now stands.
  if (state.cursorColumn == 0) console_.scrollWindow();
  std::uint8_t row = state.cursorRow;
  std::uint8_t column = state.cursorColumn;
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = state.width;
  }
  console_.setCursor(row, column);
}

}  // namespace daycount
