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
#include "platform/fastPaths.h"
#include "platform/machineView.h"
#include "platform/platform.h"
#include "runtime/programEnd.h"

namespace daycount {

class StringValues;

// Final, so that the line end and the run called on it are direct calls.
class ConsoleOutput final : public ScreenForRuntime {
 public:
  explicit ConsoleOutput(platform::Platform& host) : host_(host), view_(host) {}

  // Run once by start-up before initConsole. `hercYes` is the "HERC" switch.
  void detectDisplay(bool hercYes);
  void initConsole();

  void loadModeParameters() override;
  void restoreConsole() override;
  void useNormalAttribute() override { state_.attribute = platform::normalAttribute; }
  void endLine() override;
  void writeRun(const std::uint8_t* bytes, std::uint16_t length) override {
    writeRun(bytes, length, CursorKnown::fromShape);
  }
  // Made at each caller (the texts, the numbers, the questions, the echo):
  // the usual run, inside a row, is most of what the console does
  // (bench/README.md).
  [[gnu::always_inline]] void writeRun(const std::uint8_t* bytes, std::uint16_t length,
                                       CursorKnown known) {
    const std::uint16_t n = length & lengthMask;
    if (n == 0) return;
    if constexpr (fastPaths) {
      // Most runs start inside a row and end before its last cell: one store,
      // and the cursor stays on the row.
      if (n <= roomOnRow()) {
        writeWithinRow(bytes, n, known);
        return;
      }
    }
    writeRowByRow(bytes, n);
  }
  // writeRun of one byte: an echoed key, a blank over an erased one. The echo
  // is made with the cursor known to be shown.
  void writeChar(std::uint8_t byte, CursorKnown known = CursorKnown::fromShape) {
    writeRun(&byte, 1, known);
  }
  // The bytes a run may hold and still end before the last cell of the
  // cursor's row: 0 at a pending wrap and on that last cell.
  int roomOnRow() const {
    const std::uint8_t column = state_.cursorColumn;
    return column == 0 ? 0 : state_.width - column;
  }
  void fitLine(std::uint16_t length);
  // An item (a text, a number) under the fit rule: on a new line when it does
  // not fit on the rest of this one but fits on a whole line, then written.
  void writeFitted(const std::uint8_t* bytes, std::uint16_t length);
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
  platform::MachineView view_;
  ConsoleState state_;
  DisplayDetection detection_;

  // The cursor `n` cells on along its row, without telling the BIOS.
  static void moveAlongRow(ConsoleState& state, std::uint16_t n) {
    state.cursorColumn = static_cast<std::uint8_t>(state.cursorColumn + n);
    state.cellAddress = static_cast<std::uint16_t>(state.cellAddress + 2 * n);
  }
  // Whether the cursor stands on the text window's last row, H - 1.
  bool onLastWindowRow() const { return state_.cursorRow + 1 >= state_.height; }
  // writeRun for a run that ends before the last cell of the cursor's row:
  // one store, the cursor moved along the row. Made at each caller, as
  // writeRun is.
  [[gnu::always_inline]] void writeWithinRow(const std::uint8_t* bytes, std::uint16_t n,
                                             CursorKnown known = CursorKnown::fromShape);
  // writeRun for any run, row by row: a pending wrap, a run reaching or
  // crossing the row's end.
  void writeRowByRow(const std::uint8_t* bytes, std::uint16_t n);
  // The BIOS told the cursor place (zero-based): by the call while the cursor
  // is shown, else straight into the page's cursor word, in one write as the
  // PC stores a word: column, then row.
  static void tellBios(platform::MachineView& view, std::uint8_t page, bool visible,
                       std::uint8_t row, std::uint8_t column);
  // endLine for any place and cursor, the usual line end included; apart,
  // so that the usual line end stays the scroll alone (bench/README.md).
  [[gnu::noinline]] void endLineElsewhere();
  // The BIOS told where the state's cursor stands: what setCursor does once
  // the state holds the place already.
  void tellCursorPosition();
};

inline void ConsoleOutput::tellBios(platform::MachineView& view, std::uint8_t page, bool visible,
                                    std::uint8_t row, std::uint8_t column) {
  if (visible) {
    view.setCursorPosition(page, row, column);
    return;
  }
  view.writeBiosWord(static_cast<std::uint16_t>(platform::biosCursorWordOffset + 2 * page),
                     static_cast<std::uint16_t>(row << 8 | column));
}

inline void ConsoleOutput::writeWithinRow(const std::uint8_t* bytes, std::uint16_t n,
                                          CursorKnown known) {
  // The run's place and the cursor's are taken first, and the new cursor is in
  // the state before the cells are stored.
  platform::MachineView& view = view_;
  const std::uint16_t shape = state_.cursorShape;
  const bool visible = known == CursorKnown::shown || (known == CursorKnown::fromShape &&
                                                       (shape & platform::cursorInvisibleBit) == 0);
  const std::uint8_t page = state_.page;
  const auto biosRow = static_cast<std::uint8_t>(state_.cursorRow - 1);
  const auto end = static_cast<std::uint8_t>(state_.cursorColumn + n);
  const std::uint16_t at = state_.cellAddress;
  moveAlongRow(state_, n);
  if (visible) view.setCursorShape(platform::cursorInvisibleBit);
  storeRun(view, state_, at, bytes, n);
  tellBios(view, page, visible, biosRow, static_cast<std::uint8_t>(end - 1));
  if (visible) view.setCursorShape(shape);
}

}  // namespace daycount
