#include "platform/windows/consolePlatform.h"

#include <csignal>

#include "platform/windows/consoleKeys.h"

namespace daycount::platform {

namespace {

// The PC's cursor shape 0607h: the cell's bottom two lines of eight.
constexpr DWORD underlinePercent = 25;
constexpr DWORD eventsPerRead = 64;

// Processed input stays on: Ctrl+C is the console's, a control event that
// ends the program as Ctrl+Break does, as in every console program.
constexpr DWORD rawInputMode(DWORD mode) {
  mode &=
      ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

}  // namespace

// CONOUT$ names the console's active screen buffer even when standard output is redirected. Read
// access is needed as well as write, because the buffer's size and cursor are queried through this
// handle.
HANDLE openConsoleScreen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

std::optional<TerminalSize> consoleWindowSizeOf(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return std::nullopt;
  // The rectangle's edges are inclusive: Left 0 and Right 79 make 80 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return std::nullopt;
  return TerminalSize{columns, rows};
}

// ---- the window --------------------------------------------------------------

TerminalSize ConsoleWindow::locate() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen_, &info)) window_ = info.srWindow;
  return {window_.Right - window_.Left + 1, window_.Bottom - window_.Top + 1};
}

// Every cell's attribute passes through 0 on its way to light grey on black:
// a console drawn on a terminal (wine's, in a Unix terminal) sends only the
// cells it sees change, and starts out taking its cells as blank whatever the
// terminal shows, so a fill that changed nothing would leave it all standing.
// The bottom row first: such a console sends its first change wherever the
// terminal's cursor happens to stand, and only positions it for later ones.
void ConsoleWindow::clear() {
  const DWORD width = static_cast<DWORD>(window_.Right - window_.Left + 1);
  for (SHORT row = window_.Bottom; row >= window_.Top; --row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', width, COORD{window_.Left, row}, &done);
    FillConsoleOutputAttribute(screen_, 0, width, COORD{window_.Left, row}, &done);
    FillConsoleOutputAttribute(screen_, normalAttribute, width, COORD{window_.Left, row}, &done);
  }
}

void ConsoleWindow::writeCells(int row, int column, const CHAR_INFO* cells, int count) {
  // The window may be scrolled down in a longer buffer: with Top at 100, row 1 is buffer row 100
  // and row 25 is row 124.
  const SHORT top = static_cast<SHORT>(window_.Top + row - 1);
  const SHORT left = static_cast<SHORT>(window_.Left + column - 1);
  SMALL_RECT area{left, top, static_cast<SHORT>(left + count - 1), top};
  WriteConsoleOutputW(screen_, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area);
}

void ConsoleWindow::placeCursor(int row, int column) {
  SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(window_.Left + column - 1),
                                          static_cast<SHORT>(window_.Top + row - 1)});
}

void ConsoleWindow::showCursor(bool shown) {
  // The call sets size and visibility together, so a valid size from 1 to 100 must go along even
  // when the cursor is hidden.
  const CONSOLE_CURSOR_INFO cursor{underlinePercent, shown ? TRUE : FALSE};
  SetConsoleCursorInfo(screen_, &cursor);
}

void ConsoleWindow::endLine() {
  DWORD done = 0;
  WriteConsoleW(screen_, L"\r\n", 2, &done, nullptr);
}

// ---- the host ----------------------------------------------------------------

ConsolePlatform::ConsolePlatform(const MachineAnswers& answers,
                                 std::vector<std::string> environment, HANDLE input, HANDLE screen,
                                 HANDLE standardOutput)
    : Host(answers, std::move(environment)),
      input_(input),
      screen_(screen),
      window_(screen),
      renderer_(window_.locate()),
      standardOutput_(standardOutput) {}

ConsolePlatform::~ConsolePlatform() {
  // The undo steps still use the screen handle, so they must run before it is closed.
  runUndoPath();
  CloseHandle(screen_);
}

void ConsolePlatform::installHandlers() {
  if (control_.install()) undoPath_.push_back([this] { control_.remove(); });
  DWORD inputMode = 0;
  // The undo step is added only if the change succeeded, and it holds a copy of the old mode taken
  // before the change.
  if (GetConsoleMode(input_, &inputMode) && SetConsoleMode(input_, rawInputMode(inputMode))) {
    undoPath_.push_back([this, inputMode] { SetConsoleMode(input_, inputMode); });
  }
  DWORD outputMode = 0;
  if (GetConsoleMode(screen_, &outputMode)) {
    undoPath_.push_back([this, outputMode] { SetConsoleMode(screen_, outputMode); });
  }
  const UINT inputCodePage = GetConsoleCP();
  const UINT outputCodePage = GetConsoleOutputCP();
  if (SetConsoleCP(CP_UTF8)) undoPath_.push_back([inputCodePage] { SetConsoleCP(inputCodePage); });
  if (SetConsoleOutputCP(CP_UTF8)) {
    undoPath_.push_back([outputCodePage] { SetConsoleOutputCP(outputCodePage); });
  }
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(screen_, &cursor)) {
    undoPath_.push_back([this, cursor] { SetConsoleCursorInfo(screen_, &cursor); });
  }
  // Added last so that it runs first: the final drawing happens while the console still has the
  // program's settings, and the saved cursor shape is put back after it.
  undoPath_.push_back([this] { giveBackScreen(); });
}

void ConsolePlatform::restoreHandlers() { runUndoPath(); }

void ConsolePlatform::runUndoPath() {
  while (!undoPath_.empty()) {
    // Each step leaves the list before it runs, so none runs twice: after restoreHandlers, the
    // destructor finds the list empty.
    const std::function<void()> step = std::move(undoPath_.back());
    undoPath_.pop_back();
    step();
  }
  control_.givenBack();
}

int ConsolePlatform::fatalSignal() const { return control_.eventArrived() ? SIGTERM : 0; }

// ---- the screen --------------------------------------------------------------

void ConsolePlatform::flushScreen() { renderer_.update(screenImageOf(*this), window_); }

// Even a run that never waited for a key gets its screen drawn; a start-up
// refusal, which wrote nothing there, leaves the console as it was.
void ConsolePlatform::giveBackScreen() {
  if (!videoMemoryWritten()) return;
  if (renderer_.release(screenImageOf(*this), window_)) window_.endLine();
}

void ConsolePlatform::writeStandardOutput(std::string_view text) {
  standardOutput_.append(text);
  standardOutput_.flush();
}

// ---- keys and control events ---------------------------------------------------

std::optional<Key> ConsolePlatform::readKey() {
  for (;;) {
    // Tested before the queue, so a control event ends the input at once and keys still queued are
    // not delivered. The end of console input is tested after it, so those keys are delivered
    // first.
    if (control_.eventArrived()) return std::nullopt;
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (inputEnded_) return std::nullopt;
    flushScreen();
    waitForInput();
  }
}

void ConsolePlatform::waitForInput() {
  const HANDLE waits[2] = {input_, control_.wakeEvent()};
  // Returns when either handle is signalled, and reports the input if both are. The control event
  // is not lost then, because readKey tests for it on its next round.
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0) {
    takeEvents();
  } else if (woken != WAIT_OBJECT_0 + 1) {
    inputEnded_ = true;  // the console went away
  }
}

void ConsolePlatform::takeEvents() {
  INPUT_RECORD events[eventsPerRead];
  DWORD count = 0;
  // This read would block on an empty queue, where a control event could not wake it, so it is
  // called only once the wait has reported input.
  if (!ReadConsoleInputW(input_, events, eventsPerRead, &count)) {
    inputEnded_ = true;
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& event = events[i];
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      // A batch holding only a resize queues no key, so readKey goes round again and draws at the
      // new place before it waits.
      renderer_.resize(window_.locate());
    } else if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) {
      const KEY_EVENT_RECORD& pressed = event.Event.KeyEvent;
      const auto key =
          consoleKey({pressed.wVirtualKeyCode, static_cast<char16_t>(pressed.uChar.UnicodeChar),
                      pressed.dwControlKeyState});
      if (!key) continue;
      // A held key may arrive as one event with a count: 3 queues three keys, and a count of 0
      // still queues one.
      for (WORD repeat = 0; repeat < std::max<WORD>(pressed.wRepeatCount, 1); ++repeat) {
        keys_.push_back(*key);
      }
    }
  }
}

}  // namespace daycount::platform
