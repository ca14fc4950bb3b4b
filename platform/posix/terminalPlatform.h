// Terminal mode: the host when standard input is a terminal. Keys come from
// that terminal in raw mode, decoded as terminal input (KeyDecoder, with its
// 50 ms rule for a lone Esc), and the grid is drawn on the same terminal by
// the TerminalRenderer; console output never goes to standard output, which
// carries only the refusal messages.
//
// Raw mode lasts for the whole run: no echo, no line buffering, no flow
// control from keys, no output processing; the terminal's own interrupt,
// quit and suspend characters keep their signals (a disabled one is a byte).
// Nothing ever flushes typed-ahead input (no TCSAFLUSH, NOFLSH). Every change to the terminal and
// to signal dispositions is entered in one undo path as it is made; the undo path runs at
// restoreHandlers, and from the destructor on any other way out: the grid stays on the screen, the
// scroll region is reset, the cursor is visible in the terminal's own shape where the program's
// cursor stood, the line is ended unless it stands in column 1 (a refusal written to a terminal
// gets its line end too), and the terminal has its original mode back.
//
// The screen's changes are gathered and leave in one write before the host
// waits for a key and at the end; while further keys are already waiting (a
// paste), only once a frame (16 ms), the terminal brought from what it
// shows to the grid as it is by then. The terminal is written without blocking,
// the wait for it to take more shared with the signals, so that a terminal
// that stopped reading (a stalled connection) cannot keep a terminating
// signal from ending the program; the terminal's mode is then given back
// without waiting for the output to drain. Signals, recorded by SignalRouting and acted
// on in the key wait:
//   SIGWINCH  the terminal's new size; the grid is drawn whole again
//   SIGTSTP   the terminal given back, the process stopped; on SIGCONT raw
//             mode returns and the grid is drawn whole again. A SIGCONT that
//             comes before the stop was acted on cancels it: the program
//             runs on and draws the grid whole again
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT  no more keys: the program ends as at
//             the end of input, and fatalSignal() tells main to die of the
//             signal after the terminal was given back
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyDecoder.h"
#include "platform/posix/descriptorWriter.h"
#include "platform/posix/signalRouting.h"
#include "platform/posix/terminalRenderer.h"

namespace daycount::platform {

// The size the terminal reports; nullopt when it reports none.
std::optional<TerminalSize> terminalSizeOf(int terminalFd);

class TerminalPlatform final : public Host {
 public:
  // Keys and the terminal's mode come from `terminalFd`; the grid is drawn on
  // the same terminal, opened again for writing. nullptr when it cannot be.
  static std::unique_ptr<TerminalPlatform> open(const MachineAnswers& answers,
                                                std::vector<std::string> environment,
                                                int terminalFd, int standardOutputFd,
                                                TerminalSize size);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  void writeStandardOutput(std::string_view text) override;
  std::optional<Key> readKey() override;
  void installHandlers() override;
  void restoreHandlers() override;
  int fatalSignal() const override { return fatalSignal_; }

 protected:
  void windowScrolling() override;

 private:
  TerminalPlatform(const MachineAnswers& answers, std::vector<std::string> environment,
                   int terminalFd, int screenFd, int standardOutputFd, TerminalSize size);

  bool enterRawMode();
  void leaveRawMode();
  void flushScreen();
  void sendFrame();
  void sendScreen(bool ending);
  void giveBackScreen();
  void actOnSignals();
  void noteFatalSignals();
  void takeResize();
  void suspend();
  void waitForInput();
  bool keysWaiting() const;
  void runUndoPath();

  int terminalFd_;
  int screenFd_;
  DescriptorWriter screen_;
  DescriptorWriter standardOutput_;
  int standardOutputFd_;
  bool standardOutputLineOpen_ = false;  // a refusal written to a terminal, no line end yet
  TerminalRenderer renderer_;
  std::string frame_;  // what one update of the renderer sends, on its way to screen_
  KeyDecoder decoder_{KeyInput::terminal};
  SignalRouting signals_;
  termios original_{};
  bool haveOriginalMode_ = false;
  std::vector<std::function<void()>> undoPath_;
  std::vector<std::uint8_t> input_;
  std::size_t inputPosition_ = 0;
  std::size_t inputFilled_ = 0;
  int fatalSignal_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace daycount::platform
