// Page mode: the host when the program runs in a browser page. Keys come from
// the page's script (pageCalls.h), which queues them as the user gives them:
// key-down events, text from a phone's keyboard, dictation or an input
// method, and pasted text; nothing typed ahead is dropped. The grid is shown
// in the page's screen element by the PageRenderer: before the host waits for
// a key, and at the end.
//
// The key wait suspends the program (Asyncify) and gives the page back to the
// browser until input is queued. A long run of queued input, such as a large
// paste, is taken without waiting, but the page is let draw and handle its
// events every busyLimitMs, so it stays responsive meanwhile.
//
// Typed characters become keys as on a PC keyboard: 1 to 127 that byte, a
// character that code page 437 has at 128 to 255 its byte (scan code 0), any
// other character no key at all. The page never ends the input: readKey
// always waits for a key.
//
// The lines of the dialogue, once complete (SpokenDialogue), go to the page's
// live region with the screen, for a screen reader.
//
// Standard output (the start-up refusals) goes to the page's message line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/web/pageRenderer.h"
#include "platform/web/spokenDialogue.h"

namespace daycount::platform {

class PagePlatform final : public Host {
 public:
  static constexpr double busyLimitMs = 50;

  PagePlatform(const MachineAnswers& answers, std::vector<std::string> environment);
  ~PagePlatform() override;
  PagePlatform(const PagePlatform&) = delete;
  PagePlatform& operator=(const PagePlatform&) = delete;

  void writeStandardOutput(std::string_view text) override;
  std::optional<Key> readKey() override;
  void restoreHandlers() override;

 protected:
  void windowScrolling() override;

 private:
  void showScreen();

  PageRenderer renderer_;
  SpokenDialogue dialogue_;
  std::array<std::uint32_t, 1024> input_{};
  std::size_t inputPosition_ = 0;
  std::size_t inputFilled_ = 0;
  double restedAtMs_ = 0;
};

}  // namespace daycount::platform
