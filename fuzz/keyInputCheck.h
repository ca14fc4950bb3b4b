// The key input check, shared by the keyInput fuzz target and its corpus test:
// arbitrary host input through the key decoder, the keys it gives through the
// line editor on the in-memory host, and every answer through the answer
// conversion. checkKeyInput returns an empty text when every rule held, else
// the first rule broken.
//
// The first byte chooses the run, the rest is the host input:
//   bit 0     the decoder's kind: 0 pipe input, 1 terminal input
//   bit 1     terminal input: every byte comes after a pause of the Esc timeout
//   bits 2-4  the display mode, one of 0, 1, 2, 3, 7 (3 for the other values)
//
// The rules:
//  - the decoder gives at most one key per byte and only keys of the forms its
//    contract names; taking keys as they come, all at the end, or each byte
//    that is a key by itself at once (as the pipe host does) gives the same
//    keys; pipe input ignores time; after the end of input it is finished;
//    input of plain ASCII without ESC gives exactly its bytes as keys;
//  - the line editor's answer is what its keys make of it (Backspace and Left
//    take the last byte, Esc all of them, every other key adds its character
//    up to 255 bytes, Enter ends it), and the answer stands on the screen just
//    in front of the cursor;
//  - string items are the answer's bytes as the items' rule cuts them; each
//    item, kept in a variable, leaves an empty StringStack and moves the read
//    position on, a line's items leave a sound string store, and read
//    position plus remaining count is the answer's length throughout;
//  - number items have the same value and the same pending fault on the
//    hardware and the software arithmetic.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/answerConversion.h"
#include "console/consoleOutput.h"
#include "console/lineInput.h"
#include "platform/keyDecoder.h"
#include "platform/memoryPlatform.h"
#include "runtime/arithmeticSelection.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/programEnd.h"
#include "runtime/runtimeErrors.h"
#include "strings/stringStoreCheck.h"
#include "strings/stringValues.h"

namespace daycount::fuzzing {

namespace keyInput {

using platform::Key;
using platform::KeyDecoder;
using platform::KeyInput;

struct Run {
  KeyInput kind = KeyInput::pipe;
  bool slowBytes = false;
  std::uint8_t mode = 3;
  std::vector<std::uint8_t> input;
};

inline Run runOf(const std::uint8_t* data, std::size_t size) {
  Run run;
  if (size == 0) return run;
  constexpr std::array<std::uint8_t, 5> modes{0, 1, 2, 3, 7};
  const std::uint8_t choice = data[0];
  run.kind = (choice & 1) != 0 ? KeyInput::terminal : KeyInput::pipe;
  run.slowBytes = (choice & 2) != 0;
  const unsigned modeIndex = (choice >> 2) & 7;
  run.mode = modeIndex < modes.size() ? modes[modeIndex] : 3;
  run.input.assign(data + 1, data + size);
  return run;
}

constexpr bool isNamedScan(std::uint8_t scan) {
  constexpr std::uint8_t named[] = {0x48, 0x50, 0x4D, 0x4B, 0x47, 0x4F, 0x52, 0x53,
                                    0x49, 0x51, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                    0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
  for (const std::uint8_t s : named) {
    if (s == scan) return true;
  }
  return false;
}

inline bool wellFormed(Key key, KeyInput kind) {
  if (key.scan == 0) {
    // Bytes that the decoder always turns into named keys never come as themselves.
    return key.character != 8 && key.character != 10 && key.character != 13 &&
           key.character != 27 && key.character != 127;
  }
  if (key == Key{13, 0x1C} || key == Key{8, 0x0E} || key == Key{27, 0x01}) return true;
  if (key == Key{10, 0x1C}) return kind == KeyInput::terminal;
  return key.character == 0 && isNamedScan(key.scan);
}

struct Decoded {
  std::vector<Key> keys;
  std::string violation;
};

// `drainEach`: keys are taken after every byte, as a host that hands them on
// at once; else all of them after the end of input. `pause`: the time that
// passes after every byte.
inline Decoded decode(const Run& run, bool drainEach, std::uint32_t pause) {
  Decoded out;
  KeyDecoder decoder(run.kind);
  const auto drain = [&] {
    while (const auto key = decoder.takeKey()) out.keys.push_back(*key);
  };
  for (const std::uint8_t byte : run.input) {
    decoder.feed(byte);
    if (pause != 0) decoder.tick(pause);
    if (const auto wait = decoder.msUntilEscTimeout()) {
      if (run.kind == KeyInput::pipe) out.violation = "pipe input waits on time";
      if (*wait == 0 || *wait > KeyDecoder::escTimeoutMs) out.violation = "Esc wait out of range";
    }
    if (drainEach) drain();
  }
  decoder.endOfInput();
  drain();
  if (!decoder.finished()) out.violation = "decoder not finished after the end of input";
  return out;
}

// As the pipe host reads: a byte that is a key by itself taken at once
// (decodeAtOnce), any other fed, keys waiting taken first.
inline std::vector<Key> decodeAtOnce(const Run& run, std::uint32_t pause) {
  std::vector<Key> keys;
  KeyDecoder decoder(run.kind);
  std::size_t at = 0;
  for (;;) {
    Key key;
    if (at < run.input.size() && decoder.decodeAtOnce(run.input[at], key)) {
      ++at;
      if (pause != 0) decoder.tick(pause);
      keys.push_back(key);
    } else if (const auto waiting = decoder.takeKey()) {
      keys.push_back(*waiting);
    } else if (decoder.finished()) {
      return keys;
    } else if (at < run.input.size()) {
      decoder.feed(run.input[at++]);
      if (pause != 0) decoder.tick(pause);
    } else {
      decoder.endOfInput();
    }
  }
}

inline std::string checkDecoder(const Run& run, std::vector<Key>& keys) {
  const std::uint32_t pause = run.slowBytes ? KeyDecoder::escTimeoutMs : 0;
  Decoded atOnce = decode(run, true, pause);
  if (!atOnce.violation.empty()) return atOnce.violation;
  const Decoded atEnd = decode(run, false, pause);
  if (!atEnd.violation.empty()) return atEnd.violation;
  if (atOnce.keys != atEnd.keys) return "keys depend on when they are taken";
  if (decodeAtOnce(run, pause) != atOnce.keys) return "keys taken at once differ from fed ones";
  if (run.kind == KeyInput::pipe) {
    const Decoded paused = decode(run, true, KeyDecoder::escTimeoutMs);
    if (paused.keys != atOnce.keys) return "pipe input depends on time";
  }
  // Pipe input's last line, left without its line end, gets the Enter of one.
  const std::size_t mostKeys = run.input.size() + (run.kind == KeyInput::pipe ? 1 : 0);
  if (atOnce.keys.size() > mostKeys) return "more keys than bytes";
  for (const Key key : atOnce.keys) {
    if (!wellFormed(key, run.kind)) {
      return "key (" + std::to_string(key.character) + ", " + std::to_string(key.scan) +
             ") of no known form";
    }
  }

  bool plain = true;
  for (const std::uint8_t byte : run.input) plain = plain && byte != 27 && byte < 0x80;
  if (plain) {
    std::vector<Key> expected;
    bool afterCarriageReturn = false;
    for (const std::uint8_t byte : run.input) {
      const bool foldedLineFeed = byte == '\n' && afterCarriageReturn && run.kind == KeyInput::pipe;
      afterCarriageReturn = byte == '\r';
      if (foldedLineFeed) continue;
      if (byte == '\r') {
        expected.push_back({13, 0x1C});
      } else if (byte == '\n') {
        expected.push_back(run.kind == KeyInput::pipe ? Key{13, 0x1C} : Key{10, 0x1C});
      } else if (byte == 8 || byte == 127) {
        expected.push_back({8, 0x0E});
      } else {
        expected.push_back({byte, 0});
      }
    }
    // A last line left without its line end is ended as if an LF followed it.
    const bool lastLineOpen =
        !run.input.empty() && run.input.back() != '\r' && run.input.back() != '\n';
    if (run.kind == KeyInput::pipe && lastLineOpen) expected.push_back({13, 0x1C});
    if (expected != atOnce.keys) return "plain ASCII input not taken byte for byte";
  }
  keys = std::move(atOnce.keys);
  return {};
}

// The line editor's answer as its keys make it; `next` moves past the Enter.
inline std::vector<std::uint8_t> expectedAnswer(const std::vector<Key>& keys, std::size_t& next) {
  std::vector<std::uint8_t> answer;
  for (; next < keys.size(); ++next) {
    const Key key = keys[next];
    if (key.character == 8 || (key.character == 0 && key.scan == 0x4B)) {
      if (!answer.empty()) answer.pop_back();
    } else if (key.character == 27) {
      answer.clear();
    } else if (key.character == 13) {
      ++next;
      break;
    } else if (answer.size() < AnswerLine::maximumLength) {
      answer.push_back(key.character);
    }
  }
  return answer;
}

// A string item as the items' rule cuts it from `bytes` at `at`: blanks in
// front dropped; a quoted item up to the closing quote, else up to the comma.
inline std::vector<std::uint8_t> expectedStringItem(const std::vector<std::uint8_t>& bytes,
                                                    std::size_t at) {
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n')) ++at;
  std::size_t end = at;
  if (at < bytes.size() && bytes[at] == '"') {
    end = ++at;
    while (end < bytes.size() && bytes[end] != '"') ++end;
  } else {
    while (end < bytes.size() && bytes[end] != ',') ++end;
  }
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Everything the editor and the conversion need, on the in-memory host.
class Rig {
 public:
  static constexpr std::uint16_t tableParagraph = 0x100;
  static constexpr std::uint16_t poolStart = 0x410;
  static constexpr std::uint32_t poolLimit = poolStart + 0x2000;
  static constexpr std::size_t variableCount = 4;

  explicit Rig(std::uint8_t mode)
      : host(platform::MachineAnswers{.startMode = mode, .memoryKib = poolLimit * 16 / 1024 + 1}),
        hardwareModel(makeArithmeticModel(true)),
        softwareModel(makeArithmeticModel(false)),
        hardware(*hardwareModel, work, errors),
        software(*softwareModel, softwareWork, softwareErrors),
        store(host.memoryBlock(), StoreLayout{tableParagraph, poolStart, poolLimit, 32768, 0x0FF0},
              errors),
        values(store, {}),
        input(console, host, {}, termination),
        conversion(input.answer(), values, hardware) {
    errors.attachArithmetic(hardware);
    softwareErrors.attachArithmetic(software);
    hardware.resetArithmetic();
    software.resetArithmetic();
    console.detectDisplay(false);
    console.initConsole();
    termination.attachScreen(console);
    console.clearScreen();
    store.setUpStringStore();
  }

  platform::MemoryPlatform host;
  WorkArea work;
  Termination termination{host, work};
  RuntimeErrors errors{work, termination};
  WorkArea softwareWork;
  Termination softwareTermination{host, softwareWork};
  RuntimeErrors softwareErrors{softwareWork, softwareTermination};
  std::unique_ptr<ExtendedModel> hardwareModel;
  std::unique_ptr<ExtendedModel> softwareModel;
  ArithmeticUnit hardware;
  ArithmeticUnit software;
  StringStore store;
  StringValues values;
  ConsoleOutput console{host};
  LineInput input;
  AnswerConversion conversion;
  std::array<StringHandle, variableCount> variables{};
};

// The answer stands in the cells just in front of the cursor.
inline std::string checkEcho(const Rig& rig, const std::vector<std::uint8_t>& answer) {
  const ConsoleState& state = rig.console.state();
  const int width = state.width;
  if (state.cursorRow < 1 || state.cursorRow >= state.height || state.cursorColumn > width) {
    return "cursor outside the text window";
  }
  // The cell the next byte goes to, counted from the page's first cell; a
  // pending wrap stands just past the last cell of its row.
  const int column = state.cursorColumn == 0 ? width + 1 : state.cursorColumn;
  const int cursorCell = (state.cursorRow - 1) * width + column - 1;
  if (cursorCell < static_cast<int>(answer.size())) return "answer longer than the screen holds";
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const int cell = cursorCell - static_cast<int>(answer.size()) + static_cast<int>(i);
    if (rig.host.cellCharacter(cell / width + 1, cell % width + 1) != answer[i]) {
      return "answer not on the screen in front of the cursor";
    }
  }
  return {};
}

inline std::string checkPositions(const AnswerLine& answer) {
  if (answer.readPosition + answer.remaining != answer.length || answer.remaining > answer.length) {
    return "read position and remaining count disagree with the answer";
  }
  return {};
}

inline std::string checkStringItems(Rig& rig, const std::vector<std::uint8_t>& typed) {
  AnswerLine& answer = rig.input.answer();
  for (std::size_t item = 0; answer.remaining > 0; ++item) {
    const std::uint16_t before = answer.remaining;
    const std::vector<std::uint8_t> expected = expectedStringItem(typed, answer.readPosition);
    rig.conversion.nextStringItem();
    if (rig.values.stack().top != 1) return "string item left no single temporary";
    const StringBytes top = rig.values.topString();
    if (std::vector<std::uint8_t>(top.bytes, top.bytes + top.length) != expected) {
      return "string item differs from the answer's bytes";
    }
    rig.values.assignString(rig.variables[item % Rig::variableCount]);
    if (rig.values.stack().top != 0) return "StringStack not empty after the item";
    if (std::string fault = checkPositions(answer); !fault.empty()) return fault;
    if (answer.remaining >= before) return "string item did not move the read position";
  }
  if (const std::string fault = checkStringStore(rig.store); !fault.empty()) {
    return "string store: " + fault;
  }
  return {};
}

inline std::string checkNumberItems(Rig& rig) {
  AnswerLine& answer = rig.input.answer();
  answer.readPosition = 0;
  answer.remaining = answer.length;
  while (answer.remaining > 0) {
    const std::uint16_t before = answer.remaining;
    rig.work.pendingArithmeticError = 0;
    rig.softwareWork.pendingArithmeticError = 0;
    // The software model reads the same bytes the conversion's number will start at.
    std::uint16_t at = answer.readPosition;
    while (at < answer.length &&
           (answer.bytes[at] == ' ' || answer.bytes[at] == '\t' || answer.bytes[at] == '\n')) {
      ++at;
    }
    const ParsedNumber other = parseNumber(rig.software, answer.bytes.data() + at,
                                           static_cast<std::uint16_t>(answer.length - at));
    const ExtendedReal value = rig.conversion.nextNumberItem();
    if (std::string fault = checkPositions(answer); !fault.empty()) return fault;
    if (value != other.value ||
        rig.work.pendingArithmeticError != rig.softwareWork.pendingArithmeticError) {
      return "number item differs between the hardware and the software arithmetic";
    }
    const SingleReal stored = rig.hardware.store(value);
    const SingleReal otherStored = rig.software.store(other.value);
    if (std::bit_cast<std::uint32_t>(stored) != std::bit_cast<std::uint32_t>(otherStored) ||
        rig.work.pendingArithmeticError != rig.softwareWork.pendingArithmeticError) {
      return "stored number differs between the hardware and the software arithmetic";
    }
    rig.hardware.resetArithmetic();
    rig.software.resetArithmetic();
    if (answer.remaining == before) break;  // text that is no number: the rest stays
  }
  return {};
}

}  // namespace keyInput

inline std::string checkKeyInput(const std::uint8_t* data, std::size_t size) {
  using namespace keyInput;
  const Run run = runOf(data, size);
  std::vector<Key> keys;
  if (std::string fault = checkDecoder(run, keys); !fault.empty()) return "decoder: " + fault;

  Rig rig(run.mode);
  for (const Key key : keys) rig.host.pushKey(key);
  std::size_t next = 0;
  try {
    for (;;) {
      const std::size_t first = next;
      const std::vector<std::uint8_t> typed = expectedAnswer(keys, next);
      rig.input.readLine();
      // A line without Enter meets the end of input, and the program ends there.
      if (next == first || keys[next - 1].character != 13) {
        return "line editor went on after the end of input";
      }
      const AnswerLine& answer = rig.input.answer();
      if (answer.length > AnswerLine::maximumLength) return "answer longer than 255 bytes";
      if (std::vector<std::uint8_t>(answer.bytes.begin(), answer.bytes.begin() + answer.length) !=
              typed ||
          answer.bytes[answer.length] != 0 || answer.readPosition != 0 ||
          answer.remaining != answer.length) {
        return "line editor: answer differs from what its keys make";
      }
      if (std::string fault = checkEcho(rig, typed); !fault.empty()) return "line editor: " + fault;
      rig.console.endLine();
      if (std::string fault = checkStringItems(rig, typed); !fault.empty()) {
        return "string items: " + fault;
      }
      if (std::string fault = checkNumberItems(rig); !fault.empty()) {
        return "number items: " + fault;
      }
    }
  } catch (const ProgramEnded&) {
    if (rig.host.keysLeft() != 0) return "program ended with keys left";
    if (rig.work.currentErrorCode != 0) {
      return "run-time error " + std::to_string(rig.work.currentErrorCode);
    }
  }
  return {};
}

}  // namespace daycount::fuzzing
