// Console output: the grid of character cells of the display page, written
// like a teletype at the cursor, with the text window of rows 1 to H - 1 that
// scrolls and the bottom row H that ordinary output never reaches, and the
// cursor, hidden while output runs and shown while an answer is typed.
#pragma once

#include <array>
#include <cstdint>

#include "console/consoleState.h"
#include "console/displayDetection.h"
#include "console/textWriters.h"
#include "platform/platform.h"
#include "runtime/programEnd.h"

namespace daycount {

class StringValues;

// Final, so that the line end and the run called on it are direct calls.
class ConsoleOutput final : public ScreenForRuntime {
 public:
  explicit ConsoleOutput(platform::Platform& host) : host_(host) {}

  // Run once by start-up before initConsole. `hercYes` is the "HERC" switch.
  void detectDisplay(bool hercYes);
  void initConsole();

  void loadModeParameters() override;
  void restoreConsole() override;
  void useNormalAttribute() override { state_.attribute = platform::normalAttribute; }
  void endLine() override;
  // Inline where the console is called directly (texts, numbers, prompts), so
  // that the common run is written in the caller's frame.
  [[gnu::always_inline]] void writeRun(const std::uint8_t* bytes, std::uint16_t length) override {
    writeRun(bytes, length, CursorKnown::fromShape);
  }
  [[gnu::always_inline]] void writeRun(const std::uint8_t* bytes, std::uint16_t length,
                                       CursorKnown known) {
    const std::uint16_t n = length & lengthMask;
    if (n == 0) return;
    // Most runs start inside a row and end before its last cell: one store, and
    // the cursor stays on the row.
    if (endsWithinRow(n)) {
      writeWithinRow(bytes, n, known);
    } else {
      writeRowByRow(bytes, n);
    }
  }

  // writeRun of one byte, with the run's length known: an echoed key is one
  // cell stored inside its row. Inline, so that the line editor's echo and the
  // question's "? " are written in the caller's frame. The echo is made with
  // the cursor known to be shown, so that its shape is not tested for it.
  [[gnu::always_inline]] void writeChar(std::uint8_t byte,
                                        CursorKnown known = CursorKnown::fromShape) {
    const std::uint8_t column = state_.cursorColumn;
    if (column != 0 && column < state_.width) {
      writeWithinRow(&byte, 1, known);
    } else {
      writeRowByRow(&byte, 1);
    }
  }
  void fitLine(std::uint16_t length);
  // An item (a text, a number) under the fit rule: on a new line when it does
  // not fit on the rest of this one but fits on a whole line, then written.
  // Inline, so that an item that ends inside its row is written in the
  // caller's frame with no fit test.
  [[gnu::always_inline]] void writeFitted(const std::uint8_t* bytes, std::uint16_t length);
  // The string value on top of the StringStack, on a new line when it does not
  // fit on the rest of this one but fits on a whole line; then the value is
  // released (a temporary goes back to the store).
  void writeText(StringValues& strings);
  void clearScreen();
  void setCursor(std::uint8_t row, std::uint8_t column);
  void scrollWindow();
  // The cursor shown where the output stands; false when it was shown already.
  bool showCursor();
  // The cursor hidden again, as showCursor found it.
  void hideCursor();

  bool cursorHidden() const { return (state_.cursorShape & platform::cursorInvisibleBit) != 0; }
  ConsoleState& state() { return state_; }
  const ConsoleState& state() const { return state_; }
  const DisplayDetection& detection() const { return detection_; }

 private:
  static constexpr std::uint16_t lengthMask = 0x7FFF;  // lengths are taken modulo 32768

  platform::Platform& host_;
  ConsoleState state_;
  DisplayDetection detection_;

  // Whether a run of n > 0 bytes starts inside the cursor's row and ends
  // before its last cell.
  bool endsWithinRow(std::uint16_t n) const {
    const std::uint8_t column = state_.cursorColumn;
    return column != 0 && n <= state_.width - column;
  }
  // writeRun for a run that ends before the last cell of the cursor's row, and
  // for any run, row by row (a pending wrap, a run reaching or crossing the
  // row's end, an item written while the cursor is shown), kept out of line so
  // that the common run's frame stays small.
  [[gnu::always_inline]] void writeWithinRow(const std::uint8_t* bytes, std::uint16_t n,
                                             CursorKnown known = CursorKnown::fromShape);
  [[gnu::noinline]] void writeRowByRow(const std::uint8_t* bytes, std::uint16_t n);
  // The BIOS told the cursor place (zero-based): by the call while the cursor
  // is shown, else straight into the page's cursor word, in one write as the
  // PC stores a word: column, then row. Inline in every writer, so that each
  // one makes its host call from the place it already holds.
  [[gnu::always_inline]] static void tellBios(platform::Platform& host, std::uint8_t page,
                                              bool visible, std::uint8_t row, std::uint8_t column);
  // endLine for any place and cursor, the usual line end included; out of
  // line, so that the usual one has no frame.
  [[gnu::noinline]] void endLineElsewhere();
  // The BIOS told where the state's cursor stands: what setCursor does once
  // the state holds the place already.
  void tellCursorPosition();
};

inline void ConsoleOutput::tellBios(platform::Platform& host, std::uint8_t page, bool visible,
                                    std::uint8_t row, std::uint8_t column) {
  if (visible) {
    host.setCursorPositionDirect(page, row, column);
    return;
  }
  host.writeBiosWordDirect(static_cast<std::uint16_t>(platform::biosCursorWordOffset + 2 * page),
                           static_cast<std::uint16_t>(row << 8 | column));
}

inline void ConsoleOutput::writeWithinRow(const std::uint8_t* bytes, std::uint16_t n,
                                          CursorKnown known) {
  // Everything the run needs is read before the first host call, since the
  // compiler must assume such a call changes the state, and the new cursor is
  // in the state before the store.
  platform::Platform& host = host_;
  const std::uint16_t shape = state_.cursorShape;
  const bool visible = known == CursorKnown::shown || (known == CursorKnown::fromShape &&
                                                       (shape & platform::cursorInvisibleBit) == 0);
  const std::uint8_t page = state_.page;
  const auto biosRow = static_cast<std::uint8_t>(state_.cursorRow - 1);
  const auto end = static_cast<std::uint8_t>(state_.cursorColumn + n);
  const std::uint16_t at = state_.cellAddress;
  state_.cursorColumn = end;
  state_.cellAddress = static_cast<std::uint16_t>(at + 2 * n);
  if (visible) host.setCursorShapeDirect(platform::cursorInvisibleBit);
  storeRun(host, state_, at, bytes, n);
  tellBios(host, page, visible, biosRow, static_cast<std::uint8_t>(end - 1));
  if (visible) host.setCursorShapeDirect(shape);
}

inline void ConsoleOutput::writeFitted(const std::uint8_t* bytes, std::uint16_t length) {
  // An item that ends before the row's last cell needs no line end: it is
  // written at once, with the row's room found once. Items are written while
  // output runs, with the cursor hidden; a shown one takes the general path.
  const std::uint16_t n = length & lengthMask;
  if (n != 0 && endsWithinRow(n)) {
    if (cursorHidden()) {
      writeWithinRow(bytes, n, CursorKnown::hidden);
    } else {
      writeRowByRow(bytes, n);
    }
  } else {
    fitLine(length);
    writeRun(bytes, length);
  }
}

}  // namespace daycount
