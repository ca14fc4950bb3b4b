/*
 * Byte strings go into a KeyDecoder, and the keys that come out must match a listed result or what
 * a second decoder gives for the same bytes. A decoder keeps state between calls: keys waiting to
 * be taken, an unfinished character or escape sequence, and on a terminal the time a lone ESC has
 * waited. So the tests feed bytes, pass time with tick, end the input where a case asks for it,
 * and drain takeKey until it gives nothing. The random test checks that the shortcut calls can be
 * mixed with feed on one decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <vector>

#include "platform/keyDecoder.h"
#include "tests/support/pcKeys.h"

namespace daycount::platform {
namespace {

using namespace testKeys;
constexpr Key ctrlJ = ctrlEnter;

enum class Inputs { both, terminal, pipe };

// Bytes fed at once, then the time that passed without another byte.
struct Feed {
  // A string made from a plain literal ends at its first zero byte, so a case that feeds a zero
  // gives the length as well.
  std::string bytes;
  std::uint32_t thenMs = 0;
};

struct Case {
  const char* name;
  Inputs inputs;
  std::vector<Feed> feeds;
  // Serves twice: it decides whether endOfInput is called, and it is what finished() must then
  // return.
  bool endInput;
  std::vector<Key> keys;
};

// Keys are compared as text so that a failed check prints them readably: a key of character 0 and
// scan 4Bh becomes (0,75).
std::string keysText(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& k : keys) {
    text += '(';
    text += std::to_string(k.character);
    text += ',';
    text += std::to_string(k.scan);
    text += ')';
  }
  return text;
}

TEST(KeyDecoder, MapsHostInputToKeys) {
  // A single sequence of 303 bytes. The decoder must swallow it up to the final D and give one key
  // without a character, not the left arrow of a bare ESC [ D; the x that the case adds must then
  // be a plain key again.
  const std::string manyParameters = "\x1b[" + std::string(300, ';') + "D";
  // Input that breaks off follows two different rules. An escape sequence vanishes: of ESC [ 1 2
  // CR just the CR is left, as Enter. A UTF-8 character is given back byte by byte: E2h 82h
  // followed by ( gives the keys E2h, 82h and (. What follows a lone ESC depends on the input: ESC
  // x is one key without a character on a terminal, but Esc and then x on a pipe.
  const Case cases[] = {
      // ---- both kinds ----
      {"CR is Enter", Inputs::both, {{"\r"}}, false, {enter}},
      {"DEL and BS are Backspace", Inputs::both, {{"\x7f\b"}}, false, {backspace, backspace}},
      {"printable bytes", Inputs::both, {{"J1 "}}, false, {ch('J'), ch('1'), ch(' ')}},
      {"control bytes are themselves",
       Inputs::both,
       {{std::string("\t\x03\x13\x1a\x00", 5)}},
       false,
       {ch(9), ch(3), ch(19), ch(26), ch(0)}},
      {"arrows, both forms",
       Inputs::both,
       {{"\x1b[D\x1bOD\x1b[C\x1bOC\x1b[A\x1bOA\x1b[B\x1bOB"}},
       false,
       {scan(0x4B), scan(0x4B), scan(0x4D), scan(0x4D), scan(0x48), scan(0x48), scan(0x50),
        scan(0x50)}},
      {"Home and End, every form",
       Inputs::both,
       {{"\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~"}},
       false,
       {scan(0x47), scan(0x47), scan(0x47), scan(0x47), scan(0x4F), scan(0x4F), scan(0x4F),
        scan(0x4F)}},
      {"Insert, Delete, Page Up, Page Down",
       Inputs::both,
       {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
       false,
       {scan(0x52), scan(0x53), scan(0x49), scan(0x51)}},
      {"F1 to F4 as VT100 keys",
       Inputs::both,
       {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}},
       false,
       {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E)}},
      {"F1 to F12 as VT220 keys",
       Inputs::both,
       {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"
         "\x1b[23~\x1b[24~"}},
       false,
       {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E), scan(0x3F), scan(0x40), scan(0x41),
        scan(0x42), scan(0x43), scan(0x44), scan(0x85), scan(0x86)}},
      {"other complete sequences have no character",
       Inputs::both,
       {{"\x1b[1;5D\x1b[200~\x1b[16~\x1b[M\x1bOx\x1b[11111~"}},
       false,
       {noCharacter, noCharacter, noCharacter, noCharacter, noCharacter, noCharacter}},
      {"ESC [ with many parameter bytes",
       Inputs::both,
       {{manyParameters + "x"}},
       false,
       {noCharacter, ch('x')}},
      {"a sequence split over several feeds",
       Inputs::both,
       {{"\x1b["}, {"2"}, {"4~"}},
       false,
       {scan(0x86)}},
      {"a broken-off sequence: the breaking byte is a key of its own",
       Inputs::both,
       {{"\x1b[12\rX\x1bO\x7f"}},
       false,
       {enter, ch('X'), backspace}},
      {"ESC breaks a sequence off and starts the next",
       Inputs::both,
       {{"\x1b[1\x1b[D"}},
       false,
       {scan(0x4B)}},
      {"a UTF-8 lead byte breaks a sequence off",
       Inputs::both,
       {{"\x1b[\xc3\xa9"}},
       false,
       {ch(0x82)}},
      {"UTF-8 characters of the code page's upper half",
       Inputs::both,
       {{"é"
         "ü"
         "Ç"
         "½"
         "░"
         "\u00a0"
         "ß"
         "■"
         "╬"}},
       false,
       {ch(0x82), ch(0x81), ch(0x80), ch(0xAB), ch(0xB0), ch(0xFF), ch(0xE1), ch(0xFE), ch(0xCE)}},
      {"pictographs and other characters are no keys",
       Inputs::both,
       {{"a☺♪⌂€😀\u0085b"}},
       false,
       {ch('a'), ch('b')}},
      {"a stray continuation byte", Inputs::both, {{"\x80\xbf"}}, false, {ch(0x80), ch(0xBF)}},
      {"a lead byte that the next byte cannot continue",
       Inputs::both,
       {{"\xc3(\xe2\x82(\xc3\x7f"}},
       false,
       {ch(0xC3), ch('('), ch(0xE2), ch(0x82), ch('('), ch(0xC3), backspace}},
      {"overlong forms, surrogates, beyond U+10FFFF, bytes no character begins",
       Inputs::both,
       {{"\xc0\xaf\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80\xff"}},
       false,
       {ch(0xC0), ch(0xAF), ch(0xE0), ch(0x80), ch(0x80), ch(0xED), ch(0xA0), ch(0x80), ch(0xF4),
        ch(0x90), ch(0x80), ch(0x80), ch(0xFF)}},
      {"a UTF-8 character cut off by the end of input",
       Inputs::both,
       {{"\xf0\x9f\x98"}},
       true,
       {ch(0xF0), ch(0x9F), ch(0x98)}},
      {"input ending inside a sequence ends the input",
       Inputs::both,
       {{"a\x1b[1;"}},
       true,
       {ch('a')}},
      {"input ending after ESC O", Inputs::both, {{"\x1bO"}}, true, {}},
      {"input ending after ESC: the Esc key", Inputs::both, {{"\x1b"}}, true, {esc}},
      {"input ending after a line end adds nothing",
       Inputs::both,
       {{"a\r"}},
       true,
       {ch('a'), enter}},
      // ---- pipe input ----
      {"pipe: LF ends a typed line", Inputs::pipe, {{"J\n\n"}}, false, {ch('J'), enter, enter}},
      {"pipe: CR LF is one Enter",
       Inputs::pipe,
       {{"1\r\n2\r\r\n"}},
       false,
       {ch('1'), enter, ch('2'), enter, enter}},
      {"pipe: CR LF split over feeds", Inputs::pipe, {{"\r"}, {"\nx"}}, false, {enter, ch('x')}},
      {"pipe: ESC and a key of its own",
       Inputs::pipe,
       {{"\x1bx\x1b\r\x1b\x1b[D"}},
       false,
       {esc, ch('x'), esc, enter, esc, scan(0x4B)}},
      {"pipe: no timing", Inputs::pipe, {{"\x1b", 1000}, {"[D"}}, false, {scan(0x4B)}},
      // The last line without its line end is read as if an LF followed it.
      {"pipe: a last line without its line end",
       Inputs::pipe,
       {{"J\nAD"}},
       true,
       {ch('J'), enter, ch('A'), ch('D'), enter}},
      {"pipe: no line end added to empty input or after CR LF",
       Inputs::pipe,
       {{""}, {"1\r\n"}},
       true,
       {ch('1'), enter}},
      {"pipe: a last line of glyphs that are no keys still ends",
       Inputs::pipe,
       {{"\n\xe2\x98\xba"}},
       true,
       {enter, enter}},
      {"pipe: a complete character or sequence last, then the line end",
       Inputs::pipe,
       {{"\xc3\xa9\x1b[D"}},
       true,
       {ch(0x82), scan(0x4B), enter}},
      {"terminal: no line end added at the end of input",
       Inputs::terminal,
       {{"AD"}},
       true,
       {ch('A'), ch('D')}},
      // ---- terminal input ----
      {"terminal: LF is Ctrl+J", Inputs::terminal, {{"\r\n"}}, false, {enter, ctrlJ}},
      {"terminal: ESC alone for 50 ms is Esc",
       Inputs::terminal,
       {{"\x1b", 50}, {"x"}},
       false,
       {esc, ch('x')}},
      {"terminal: waiting adds up", Inputs::terminal, {{"\x1b", 30}, {"", 20}}, false, {esc}},
      {"terminal: a sequence within 50 ms",
       Inputs::terminal,
       {{"\x1b", 49}, {"[D"}},
       false,
       {scan(0x4B)}},
      {"terminal: Alt plus a printable key",
       Inputs::terminal,
       {{"\x1bx\x1b \x1b~"}},
       false,
       {noCharacter, noCharacter, noCharacter}},
      {"terminal: ESC then a byte that is not printable",
       Inputs::terminal,
       {{"\x1b\r\x1b\x7f\x1b\xc3\xa9"}},
       false,
       {esc, enter, esc, backspace, esc, ch(0x82)}},
      {"terminal: ESC ESC", Inputs::terminal, {{"\x1b\x1b", 50}}, false, {esc, esc}},
      {"terminal: time counts only after a lone ESC",
       Inputs::terminal,
       {{"\x1b[", 500}, {"A"}},
       false,
       {scan(0x48)}},
  };
  for (const Case& c : cases) {
    for (const KeyInput input : {KeyInput::terminal, KeyInput::pipe}) {
      if ((c.inputs == Inputs::terminal && input != KeyInput::terminal) ||
          (c.inputs == Inputs::pipe && input != KeyInput::pipe)) {
        continue;
      }
      KeyDecoder decoder(input);
      std::vector<Key> keys;
      // Loops because one byte may give no key, one or several: on a pipe, the x after ESC
      // releases both Esc and x.
      const auto takeAll = [&] {
        while (const auto key = decoder.takeKey()) keys.push_back(*key);
      };
      // Keys are taken after a whole feed, not after each byte, so the decoder has to queue them:
      // the case of overlong forms leaves thirteen waiting at once.
      for (const Feed& feed : c.feeds) {
        for (const char byte : feed.bytes) decoder.feed(static_cast<std::uint8_t>(byte));
        // Time passes after the bytes, so ESC with 30 ms and then an empty feed with 20 ms reaches
        // 50 ms and gives Esc, while 49 ms still lets [D complete the arrow.
        if (feed.thenMs != 0) decoder.tick(feed.thenMs);
        takeAll();
      }
      // The end of input can itself produce keys, such as the bytes of a cut-off character or a
      // pipe's last Enter, so the queue is drained once more after it.
      if (c.endInput) decoder.endOfInput();
      takeAll();
      const char* kind = input == KeyInput::terminal ? "terminal" : "pipe";
      EXPECT_EQ(keysText(keys), keysText(c.keys)) << c.name << " (" << kind << ")";
      // The queue is empty by now, so this tells the end of input from a mere lack of keys:
      // without endOfInput the answer must still be false.
      EXPECT_EQ(decoder.finished(), c.endInput) << c.name << " (" << kind << ")";
    }
  }
}

TEST(KeyDecoder, TellsHowLongALoneEscMayWait) {
  KeyDecoder terminal(KeyInput::terminal);
  EXPECT_EQ(terminal.msUntilEscTimeout(), std::nullopt);
  terminal.feed(0x1B);
  EXPECT_EQ(terminal.msUntilEscTimeout(), KeyDecoder::escTimeoutMs);
  terminal.tick(20);
  EXPECT_EQ(terminal.msUntilEscTimeout(), KeyDecoder::escTimeoutMs - 20);
  // The [ turns the ESC into the start of a sequence, which has no time limit, so there is no
  // timeout left to report.
  terminal.feed('[');
  EXPECT_EQ(terminal.msUntilEscTimeout(), std::nullopt);

  // A pipe's ESC is settled by the next byte or by the end of input, not by time.
  KeyDecoder pipe(KeyInput::pipe);
  pipe.feed(0x1B);
  EXPECT_EQ(pipe.msUntilEscTimeout(), std::nullopt);
}

// The CR already ends the line, so endOfInput adds no second Enter, and the b fed afterwards must
// leave no trace. finished() turns true when the last waiting key is taken, not when the input
// ends.
TEST(KeyDecoder, NothingAfterTheEndOfInput) {
  KeyDecoder decoder(KeyInput::pipe);
  decoder.feed('a');
  decoder.feed('\r');
  decoder.endOfInput();
  decoder.feed('b');
  EXPECT_FALSE(decoder.finished());  // 'a' is still to be taken
  EXPECT_EQ(decoder.takeKey(), ch('a'));
  EXPECT_EQ(decoder.takeKey(), enter);
  EXPECT_EQ(decoder.takeKey(), std::nullopt);
  EXPECT_TRUE(decoder.finished());
}

// The pipe host takes a run of typed bytes through decodeTypedRun, a byte that
// is a key by itself straight through decodeAtOnce, and everything else
// through feed and takeKey; mixed so, any input gives the keys that feeding
// every byte gives.
TEST(KeyDecoder, KeysDecodedAtOnceAreTheKeysFeedGives) {
  std::mt19937 random(27);
  // Some pieces are unfinished, so whichever comes next completes them or breaks them off: CR and
  // then LF is one Enter on a pipe. 1Ch and ~ are the lowest and highest bytes that a typed run
  // may hold. Two literals are split because a hex escape would otherwise take in the 12 or the ab
  // after it.
  const std::string_view pieces[] = {"a",
                                     "Z",
                                     "12",
                                     "  ",
                                     "~",
                                     "\x1c",
                                     "\r",
                                     "\n",
                                     "\r\n",
                                     "\n\r",
                                     "\x7f",
                                     "\b",
                                     "\t",
                                     "\x1b",
                                     "\x1b[D",
                                     "\x1bOP",
                                     "\x1b[3~",
                                     "\xc3\xa9",
                                     "\xe2\x98\xba",
                                     "\xc3",
                                     "\x80",
                                     "\xff",
                                     "\x1b"
                                     "12",
                                     "\r"
                                     "ab"};
  for (const KeyInput input : {KeyInput::terminal, KeyInput::pipe}) {
    for (int run = 0; run < 300; ++run) {
      std::string bytes;
      for (int i = 0; i < 40; ++i) bytes += pieces[random() % std::size(pieces)];
      KeyDecoder fed(input);
      std::vector<Key> expected;
      for (const char byte : bytes) {
        fed.feed(static_cast<std::uint8_t>(byte));
        while (const auto key = fed.takeKey()) expected.push_back(*key);
      }
      KeyDecoder mixed(input);
      std::vector<Key> keys;
      for (const char byte : bytes) {
        Key key;
        // True means the byte is used up and its key filled in, so feeding it as well would give
        // the key twice. False leaves it to feed, as it must when something is pending: on a
        // terminal, an a after ESC belongs to that ESC.
        if (mixed.decodeAtOnce(static_cast<std::uint8_t>(byte), key)) {
          keys.push_back(key);
          continue;
        }
        mixed.feed(static_cast<std::uint8_t>(byte));
        while (const auto waiting = mixed.takeKey()) keys.push_back(*waiting);
      }
      ASSERT_EQ(keysText(keys), keysText(expected)) << testing::PrintToString(bytes);

      // Runs of at most `most` bytes, then one key as before, in turn.
      KeyDecoder runs(input);
      keys.clear();
      const auto* const data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      std::size_t at = 0;
      while (at < bytes.size()) {
        std::uint8_t typed[4] = {};
        // At most 4, the size of typed; 0 checks that an empty run takes nothing.
        const std::size_t most = random() % 5;
        const std::size_t taken =
            runs.decodeTypedRun(data + at, std::min(most, bytes.size() - at), typed);
        ASSERT_LE(taken, most);
        for (std::size_t i = 0; i < taken; ++i) {
          // A run may hold bytes 28 to 126. ESC (27) may begin a sequence and DEL (127) is
          // Backspace, so neither can pass as its own character.
          ASSERT_TRUE(typed[i] > 27 && typed[i] < 127) << int{typed[i]};
          keys.push_back(ch(typed[i]));
        }
        at += taken;
        // The run may have taken the last byte, and the read below would then go past the end.
        if (at == bytes.size()) break;
        // One byte is used up here even when the run took none, so the loop moves on in each
        // round.
        const auto byte = data[at++];
        Key key;
        if (runs.decodeAtOnce(byte, key)) {
          keys.push_back(key);
          continue;
        }
        runs.feed(byte);
        while (const auto waiting = runs.takeKey()) keys.push_back(*waiting);
      }
      ASSERT_EQ(keysText(keys), keysText(expected)) << "runs " << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace daycount::platform
