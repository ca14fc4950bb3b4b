// Console output: the grid of character cells of the display page, written
// like a teletype at the cursor, with the text window of rows 1 to H - 1 that
// scrolls and the bottom row H that ordinary output never reaches, and the
// cursor, hidden while output runs and shown while an answer is typed.
#pragma once

#include <array>
#include <cstdint>

#include "console/displayDetection.h"
#include "platform/platform.h"
#include "runtime/programEnd.h"

namespace daycount {

class StringValues;

enum class WriterKind : std::uint8_t { plain, retraceSynchronised, biosCharacters, font };

struct ConsoleState {
  std::uint8_t mode = 0;
  std::uint8_t startMode = 0;
  std::uint8_t page = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t cursorColumn = 0;  // 1 to W; 0 is a pending wrap on row H - 1
  std::uint8_t cursorRow = 0;
  std::uint16_t pageBase = 0;
  std::uint16_t cellAddress = 0;
  std::uint16_t videoSegment = 0;
  std::uint16_t pageSize = 0;
  std::uint16_t statusPort = 0;
  std::uint8_t attribute = 7;
  std::uint16_t cursorShape = 0;  // bit 13 set: invisible
  std::uint16_t savedShape = 0;
  WriterKind writer = WriterKind::plain;
};

class ConsoleOutput : public ScreenForRuntime {
 public:
  explicit ConsoleOutput(platform::Platform& host) : host_(host) {}

  // Run once by start-up before initConsole. `hercYes` is the "HERC" switch.
  void detectDisplay(bool hercYes);
  void initConsole();

  void loadModeParameters() override;
  void restoreConsole() override;
  void useNormalAttribute() override { state_.attribute = 7; }
  void endLine() override;
  void writeRun(const std::uint8_t* bytes, std::uint16_t length) override;

  void writeChar(std::uint8_t byte);
  void fitLine(std::uint16_t length);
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

  ConsoleState& state() { return state_; }
  const ConsoleState& state() const { return state_; }
  const DisplayDetection& detection() const { return detection_; }

 private:
  platform::Platform& host_;
  ConsoleState state_;
  DisplayDetection detection_;

  // writeRun for a run that ends before the last cell of the cursor's row, and
  // for every other run (a pending wrap, a run reaching or crossing the row's
  // end), kept out of line so that the common run's frame stays small.
  [[gnu::always_inline]] void writeWithinRow(const std::uint8_t* bytes, std::uint16_t n);
  [[gnu::noinline]] void writeAcrossRows(const std::uint8_t* bytes, std::uint16_t n);
  // The BIOS told where the state's cursor stands: what setCursor does once
  // the state holds the place already.
  void tellCursorPosition();
};

}  // namespace daycount
