#include "platform/keyDecoder.h"

#include <string_view>

#include "platform/biosKeys.h"
#include "platform/codePage437.h"
#include "platform/fastPaths.h"

namespace daycount::platform {

namespace {

constexpr std::uint8_t esc = escKey.character;

// The escape sequences of the named keys, without their ESC, and the scan code
// the PC keyboard gives each key: xterm's normal and application cursor keys
// ("[A", "OA"), its Home and End ("[H", "OH"), the VT220 editing keypad
// ("[1~" to "[6~", and "[7~", "[8~" of rxvt for Home and End), the VT100 PF
// keys for F1 to F4 ("OP" to "OS") and the VT220 function keys ("[11~" on).
struct NamedSequence {
  std::string_view body;
  std::uint8_t scan;
};
// clang-format off
constexpr NamedSequence namedSequences[] = {
    {"[A", scanCode::up},      {"OA", scanCode::up},
    {"[B", scanCode::down},    {"OB", scanCode::down},
    {"[C", scanCode::right},   {"OC", scanCode::right},
    {"[D", scanCode::left},    {"OD", scanCode::left},
    {"[H", scanCode::home},    {"OH", scanCode::home}, {"[1~", scanCode::home}, {"[7~", scanCode::home},
    {"[F", scanCode::end},     {"OF", scanCode::end},  {"[4~", scanCode::end},  {"[8~", scanCode::end},
    {"[2~", scanCode::insert}, {"[3~", scanCode::del},
    {"[5~", scanCode::pageUp}, {"[6~", scanCode::pageDown},
    {"OP", scanCode::f1},      {"OQ", scanCode::f2},   {"OR", scanCode::f3},    {"OS", scanCode::f4},
    {"[11~", scanCode::f1},    {"[12~", scanCode::f2}, {"[13~", scanCode::f3},  {"[14~", scanCode::f4},
    {"[15~", scanCode::f5},    {"[17~", scanCode::f6}, {"[18~", scanCode::f7},  {"[19~", scanCode::f8},
    {"[20~", scanCode::f9},    {"[21~", scanCode::f10},
    {"[23~", scanCode::f11},   {"[24~", scanCode::f12},
};
// clang-format on

constexpr bool isParameterByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
constexpr bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The continuation bytes a lead byte needs, 0 when it cannot start a
// character (a continuation byte, an overlong C0h/C1h, or beyond U+10FFFF).
constexpr std::uint8_t continuationsAfter(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The first continuation byte is narrower after some leads: that rules out
// overlong forms (E0h, F0h), the surrogates (EDh) and beyond U+10FFFF (F4h).
constexpr bool continuesLead(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return isContinuation(second);
  }
}

}  // namespace

void KeyDecoder::emit(Key key) {
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  keys_.push_back(key);
}

void KeyDecoder::settle() { idle_ = state_ == State::ground && !ended_ && next_ == keys_.size(); }

std::optional<Key> KeyDecoder::takeKey() {
  if (next_ == keys_.size()) return std::nullopt;
  const Key key = keys_[next_++];
  settle();
  return key;
}

void KeyDecoder::feed(std::uint8_t byte) {
  if (ended_) return;
  switch (state_) {
    case State::ground: ground(byte); break;
    case State::escape: escape(byte); break;
    case State::controlSequence:
    case State::singleShift: sequenceByte(byte); break;
    case State::utf8: utf8Byte(byte); break;
  }
  settle();
}

// Every byte below 80h but ESC is decided alone in the ground state: a key
// of its own, or no key for the LF of a CR LF in pipe input.
KeyDecoder::Alone KeyDecoder::alone(std::uint8_t byte, Key& key) {
  if (byte == esc || byte >= 0x80) return Alone::notAlone;
  const bool afterCarriageReturn = line_ == Line::afterCarriageReturn;
  line_ = Line::open;
  switch (byte) {
    case '\r':
      key = enterKey;
      line_ = input_ == KeyInput::pipe ? Line::afterCarriageReturn : Line::ended;
      return Alone::key;
    case '\n':
      if (input_ == KeyInput::terminal) {
        key = ctrlEnterKey;
        return Alone::key;
      }
      line_ = Line::ended;
      if (afterCarriageReturn) return Alone::noKey;
      key = enterKey;
      return Alone::key;
    case deleteCharacter:
    case '\b': key = backspaceKey; return Alone::key;
    default: key = ownKey(byte); return Alone::key;
  }
}

static_assert(!isAnswerByte('\r') && !isAnswerByte('\n') && !isAnswerByte('\b') &&
                  !isAnswerByte(deleteCharacter) && !isAnswerByte(esc) && !isAnswerByte(0x80),
              "an answer byte is none that alone tells apart, so it is always its own key");

Key KeyDecoder::ownKey(std::uint8_t byte) {
  line_ = Line::open;
  return {byte, 0};
}

bool KeyDecoder::decodeAtOnce(std::uint8_t byte, Key& key) {
  if (!idle_) return false;
  // The usual byte, an answer byte, is one of alone's own keys.
  if constexpr (fastPaths) {
    if (isAnswerByte(byte)) {
      key = ownKey(byte);
      return true;
    }
  }
  if (byte == '\n' && line_ == Line::afterCarriageReturn)
    return false;  // no key: taken the long way
  return alone(byte, key) == Alone::key;
}

std::size_t KeyDecoder::decodeTypedRun(const std::uint8_t* bytes, std::size_t count,
                                       std::uint8_t* into) {
  if (!idle_) return 0;
  std::size_t taken = 0;
  for (; taken < count && isAnswerByte(bytes[taken]); ++taken) {
    into[taken] = ownKey(bytes[taken]).character;
  }
  return taken;
}

void KeyDecoder::ground(std::uint8_t byte) {
  Key key;
  switch (alone(byte, key)) {
    case Alone::key: emit(key); return;
    case Alone::noKey: return;
    case Alone::notAlone: break;
  }
  line_ = Line::open;
  if (byte == esc) {
    state_ = State::escape;
    escWaitedMs_ = 0;
  } else if (const std::uint8_t needed = continuationsAfter(byte); needed != 0) {
    state_ = State::utf8;
    utf8_[0] = byte;
    utf8Count_ = 1;
    utf8Needed_ = static_cast<std::uint8_t>(needed + 1);
  } else {
    emit({byte, 0});
  }
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::controlSequence : State::singleShift;
    introducer_ = byte;
    parameterCount_ = 0;
    parametersOverflowed_ = false;
    return;
  }
  state_ = State::ground;
  if (input_ == KeyInput::terminal && byte >= 0x20 && byte <= 0x7E) {
    emit(noCharacterKey);  // Alt plus that key
    return;
  }
  emit(escKey);
  ground(byte);
}

void KeyDecoder::sequenceByte(std::uint8_t byte) {
  if (isFinalByte(byte)) {
    state_ = State::ground;
    finishSequence(byte);
  } else if (state_ == State::controlSequence && isParameterByte(byte)) {
    if (parameterCount_ < parameters_.size()) {
      parameters_[parameterCount_++] = byte;
    } else {
      parametersOverflowed_ = true;
    }
  } else {
    state_ = State::ground;  // broken off: the sequence so far is dropped
    ground(byte);
  }
}

void KeyDecoder::finishSequence(std::uint8_t finalByte) {
  std::array<char, 6> body{};
  std::size_t length = 0;
  body[length++] = static_cast<char>(introducer_);
  for (std::uint8_t i = 0; i < parameterCount_; ++i)
    body[length++] = static_cast<char>(parameters_[i]);
  body[length++] = static_cast<char>(finalByte);
  const std::string_view text(body.data(), length);
  if (!parametersOverflowed_) {
    for (const NamedSequence& named : namedSequences) {
      if (named.body == text) {
        emit({0, named.scan});
        return;
      }
    }
  }
  emit(noCharacterKey);
}

void KeyDecoder::utf8Byte(std::uint8_t byte) {
  const bool continues = utf8Count_ == 1 ? continuesLead(utf8_[0], byte) : isContinuation(byte);
  if (!continues) {
    abandonUtf8();
    ground(byte);
    return;
  }
  utf8_[utf8Count_++] = byte;
  if (utf8Count_ < utf8Needed_) return;
  state_ = State::ground;
  char32_t character = utf8_[0] & (0x7F >> utf8Needed_);
  for (std::uint8_t i = 1; i < utf8Count_; ++i) character = character << 6 | (utf8_[i] & 0x3F);
  if (const auto byteOfCodePage = codePage437Byte(character)) emit({*byteOfCodePage, 0});
}

// The lead byte is a key of its own; the continuation bytes taken after it
// are read afresh, each a stray continuation byte and so a key too.
void KeyDecoder::abandonUtf8() {
  state_ = State::ground;
  emit({utf8_[0], 0});
  for (std::uint8_t i = 1; i < utf8Count_; ++i) ground(utf8_[i]);
}

void KeyDecoder::tick(std::uint32_t elapsedMs) {
  if (ended_ || state_ != State::escape || input_ != KeyInput::terminal) return;
  escWaitedMs_ += elapsedMs;
  if (escWaitedMs_ >= escTimeoutMs) {
    state_ = State::ground;
    emit(escKey);
    settle();
  }
}

std::optional<std::uint32_t> KeyDecoder::msUntilEscTimeout() const {
  if (ended_ || state_ != State::escape || input_ != KeyInput::terminal) return std::nullopt;
  return escTimeoutMs - escWaitedMs_;
}

void KeyDecoder::endOfInput() {
  if (ended_) return;
  // A last line cut off inside a key (an ESC, a sequence, a character) was
  // cut off, not ended: only a line whose last key is complete gets its LF.
  if (input_ == KeyInput::pipe && line_ == Line::open && state_ == State::ground) feed('\n');
  if (state_ == State::escape) emit(escKey);
  if (state_ == State::utf8) abandonUtf8();
  state_ = State::ground;
  ended_ = true;
  settle();
}

}  // namespace daycount::platform
