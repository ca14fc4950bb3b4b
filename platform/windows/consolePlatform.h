// Console mode: the host when standard input is a Windows console. Keys come
// from the console's key events (ReadConsoleInputW, mapped by consoleKeys.h),
// and the grid is drawn as cells at the top-left of the console window by the
// ConsoleRenderer; console output never goes to standard output, which
// carries only the refusal messages.
//
// For the whole run the console's input has no line input or echo, keeps
// processed input (Ctrl+C is the console's control event, not a key) and
// reports window-size events; its code pages are UTF-8. Every change to the console (input and
// output modes, code pages, the cursor's shape and visibility, the control handler) is entered in
// one undo path as it is made; the undo path runs at restoreHandlers, and from the destructor on
// any other way out: the grid stays in the window, the cursor stands where the program's cursor
// stood (the line ended there when it is not in the first column), and the console has everything
// back.
//
// The screen's changes are drawn before the host waits for a key and at the
// end. A window-size event redraws the grid at the window's top-left; a
// control event (ControlRouting) ends the program as at the end of input, and
// fatalSignal() tells main to end as the system's own handler would.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/windows/consoleRenderer.h"
#include "platform/windows/controlRouting.h"
#include "platform/windows/handleWriter.h"

namespace daycount::platform {

// The console's screen buffer, opened for drawing; INVALID_HANDLE_VALUE when
// there is none.
HANDLE openConsoleScreen();
// The size of the console window on `screen`; nullopt when it reports none.
std::optional<TerminalSize> consoleWindowSizeOf(HANDLE screen);

// The console window's cells, from its top-left corner at the start (or at
// the last window-size event).
class ConsoleWindow final : public ConsoleScreen {
 public:
  explicit ConsoleWindow(HANDLE screen) : screen_(screen) {}
  // The window's place and size now.
  TerminalSize locate();
  void clear() override;
  void writeCells(int row, int column, const CHAR_INFO* cells, int count) override;
  void placeCursor(int row, int column) override;
  void showCursor(bool shown) override;
  // The line ended after the cursor, as the console ends a written line.
  void endLine();

 private:
  HANDLE screen_;
  SMALL_RECT window_{0, 0, 79, 24};
};

class ConsolePlatform final : public Host {
 public:
  // Keys from `input` (a console); the grid drawn on `screen`, which the host
  // takes and closes.
  ConsolePlatform(const MachineAnswers& answers, std::vector<std::string> environment, HANDLE input,
                  HANDLE screen, HANDLE standardOutput);
  ~ConsolePlatform() override;
  ConsolePlatform(const ConsolePlatform&) = delete;
  ConsolePlatform& operator=(const ConsolePlatform&) = delete;

  void writeStandardOutput(std::string_view text) override;
  std::optional<Key> readKey() override;
  void installHandlers() override;
  void restoreHandlers() override;
  int fatalSignal() const override;

 private:
  void flushScreen();
  void giveBackScreen();
  void waitForInput();
  void takeEvents();
  void runUndoPath();

  HANDLE input_;
  HANDLE screen_;
  ConsoleWindow window_;
  ConsoleRenderer renderer_;
  HandleWriter standardOutput_;
  ControlRouting control_;
  std::vector<std::function<void()>> undoPath_;
  std::deque<Key> keys_;
  bool inputEnded_ = false;
};

}  // namespace daycount::platform
