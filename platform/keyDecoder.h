// The key decoder: host input bytes in, BIOS keys (character code, scan code)
// out. A pure state machine fed bytes (`feed`), the time that passed without a
// byte (`tick`) and the end of input (`endOfInput`); no terminal, no clock.
//
// Accepted input, in both kinds:
//   CR: Enter (13, 1Ch). DEL (127) or BS (8): Backspace (8, 0Eh).
//   ESC alone: Esc (27, 01h).
//   ESC "[" bytes 20h-3Fh, final byte 40h-7Eh; or ESC "O" byte 40h-7Eh: an
//   escape sequence; the xterm and VT220 forms of the cursor, editing and
//   function keys are named in one table (keyDecoder.cpp), any other complete
//   sequence is a key without a character (0, 0). A byte outside those ranges
//   breaks a sequence off: what came before it is dropped and that byte is
//   read afresh. Input that ends inside a sequence ends the input.
//   A UTF-8 character that code page 437 has at 128 to 255: that byte (b, 0);
//   any other character of two or more bytes: no key. A byte from 128 up that
//   does not begin a complete, valid UTF-8 character is a key of its own and
//   decoding starts again at the byte after it.
//   Any other byte: itself (b, 0).
// Terminal input: LF is Ctrl+J (10, 1Ch); ESC followed by no byte within
//   escTimeoutMs is Esc, ESC followed at once by a printable byte other than
//   "[" or "O" is Alt plus that key (0, 0).
// Pipe input: no timing; LF ends a typed line (13, 1Ch) and CR LF is one
//   Enter; ESC followed by anything but "[" or "O" is Esc and the next byte a
//   key of its own. Input whose last line has bytes but no line end is read
//   as if an LF followed it, so that line is a whole answer; but input that
//   ends inside a key (an ESC, a sequence, a character) was cut off there,
//   and ends as terminal input does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace daycount::platform {

enum class KeyInput : std::uint8_t { terminal, pipe };

class KeyDecoder {
 public:
  static constexpr std::uint32_t escTimeoutMs = 50;

  explicit KeyDecoder(KeyInput input) : input_(input) {}

  void feed(std::uint8_t byte);
  // `elapsedMs` passed since the last call without a byte arriving.
  void tick(std::uint32_t elapsedMs);
  void endOfInput();

  // Terminal input only: how long a lone ESC may still wait for a byte that
  // makes it a sequence or an Alt key; nullopt when nothing waits on time.
  std::optional<std::uint32_t> msUntilEscTimeout() const;

  std::optional<Key> takeKey();
  // A byte that is a key by itself while nothing is under way (no sequence,
  // no character, no key waiting): its key, at once, instead of feed and
  // takeKey; false, with nothing changed, for any other byte or state.
  bool decodeAtOnce(std::uint8_t byte, Key& key);
  // The leading bytes of `bytes` (at most `count`) that are answer bytes
  // (isAnswerByte), each decoded as decodeAtOnce decodes it, their
  // characters into `into`; how many (none unless idle).
  std::size_t decodeTypedRun(const std::uint8_t* bytes, std::size_t count, std::uint8_t* into);
  // The input has ended and every key decoded from it was taken.
  bool finished() const { return ended_ && next_ == keys_.size(); }

 private:
  enum class State : std::uint8_t { ground, escape, controlSequence, singleShift, utf8 };
  enum class Alone : std::uint8_t { key, noKey, notAlone };
  // Where the input stands in its line: just after a line end (or at its
  // start), just after a CR (pipe input: an LF then ends nothing), or inside.
  enum class Line : std::uint8_t { ended, afterCarriageReturn, open };

  Alone alone(std::uint8_t byte, Key& key);
  // A byte that is its own key, inside a line: alone's last case, and all
  // that decodeAtOnce and decodeTypedRun need of it for an answer byte
  // (isAnswerByte), which always falls there.
  Key ownKey(std::uint8_t byte);
  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequenceByte(std::uint8_t byte);
  void utf8Byte(std::uint8_t byte);
  void finishSequence(std::uint8_t finalByte);
  void abandonUtf8();
  void emit(Key key);
  void settle();

  KeyInput input_;
  // Nothing under way: the ground state, input not ended and no key waiting.
  // Set again by every public call that may change one of those, so that
  // decodeAtOnce, taken for most keys, makes one test instead of three.
  bool idle_ = true;
  State state_ = State::ground;
  bool ended_ = false;
  Line line_ = Line::ended;
  std::uint32_t escWaitedMs_ = 0;

  // The sequence under way: its introducer ("[" or "O") and up to a few
  // parameter bytes; longer ones are never named, so their bytes are not kept.
  std::array<std::uint8_t, 4> parameters_{};
  std::uint8_t parameterCount_ = 0;
  bool parametersOverflowed_ = false;
  std::uint8_t introducer_ = 0;

  // The UTF-8 character under way: its bytes so far and how many it needs.
  std::array<std::uint8_t, 4> utf8_{};
  std::uint8_t utf8Count_ = 0;
  std::uint8_t utf8Needed_ = 0;

  // Decoded keys not yet taken; emptied and reused, so no allocation per key.
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

}  // namespace daycount::platform
