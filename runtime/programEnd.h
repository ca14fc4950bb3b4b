// The one way the program ends after start-up. endProgram gives the screen and
// the host back and then throws ProgramEnded, which unwinds every frame up to
// startProgram; nothing below it ever calls exit().
#pragma once

#include <cstdint>

namespace daycount {

namespace platform {
class Platform;
}

struct ProgramEnded {
  std::uint8_t exitStatus = 0;
};

// The console's part in ending the program and in the error report; the
// console implements it, runtime/ only calls it.
class ScreenForRuntime {
 public:
  virtual ~ScreenForRuntime() = default;
  virtual void restoreConsole() = 0;
  virtual void loadModeParameters() = 0;
  virtual void useNormalAttribute() = 0;  // attribute 7
  virtual void endLine() = 0;
  virtual void writeRun(const std::uint8_t* bytes, std::uint16_t length) = 0;
};

struct WorkArea;

class Termination {
 public:
  Termination(platform::Platform& host, WorkArea& work) : host_(host), work_(work) {}

  // Called once the console exists; before that endProgram has no screen.
  void attachScreen(ScreenForRuntime& screen) { screen_ = &screen; }
  ScreenForRuntime* screen() const { return screen_; }

  // restoreConsole, the handlers put back, then the end with the exit status.
  [[noreturn]] void endProgram();

 private:
  platform::Platform& host_;
  WorkArea& work_;
  ScreenForRuntime* screen_ = nullptr;
};

}  // namespace daycount
