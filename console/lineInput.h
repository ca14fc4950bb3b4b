// Line input: asking a question (prompt, "? ") and the line editor that reads
// the typed answer into the AnswerLine.
#pragma once

#include <array>
#include <cstdint>

#include "console/consoleState.h"
#include "platform/machineView.h"
#include "platform/platform.h"
#include "strings/stringValues.h"

namespace daycount {

class ConsoleOutput;
class Termination;

struct QuestionDescriptor {
  static constexpr std::uint16_t noPrompt = 0xFFFF;
  std::uint16_t prompt = noPrompt;  // position of the prompt's constant
  bool noLineEnd = false;
  bool noQuestionMark = false;
};

struct AnswerLine {
  static constexpr std::uint16_t maximumLength = 255;
  std::array<std::uint8_t, 256> bytes{};
  std::uint16_t length = 0;
  std::uint16_t readPosition = 0;
  std::uint16_t remaining = 0;
};

class LineInput {
 public:
  LineInput(ConsoleOutput& console, platform::Platform& host, StringConstantTable constants,
            Termination& termination)
      : console_(console),
        host_(host),
        view_(host),
        constants_(constants),
        termination_(termination) {}

  void beginInput(const QuestionDescriptor& question);
  void readLine();
  // The next key; at the end of input the program ends as at its normal end.
  platform::Key readKey();

  AnswerLine& answer() { return answer_; }
  const AnswerLine& answer() const { return answer_; }

 private:
  // The prompt and "? ", written at the cursor.
  void writeQuestion(const QuestionDescriptor& question);
  // The bytes the answer still takes: none once it holds maximumLength.
  int roomInAnswer() const { return AnswerLine::maximumLength - answer_.length; }
  // A byte of the answer at its end, echoed; refused silently once the answer is full.
  void takeByte(std::uint8_t byte);
  // The typed bytes the host has at hand, as many as end before the row's last
  // cell and fit in the answer, taken at once and echoed as one run; true with
  // the key after them in `key` when the host had that at hand too.
  bool takeTypedRun(platform::Key& key);
  void eraseLastCharacter();
  void moveCursorBack();

  ConsoleOutput& console_;
  platform::Platform& host_;
  platform::MachineView view_;
  StringConstantTable constants_;
  Termination& termination_;
  AnswerLine answer_;
};

}  // namespace daycount
