/*
 * Turns the input queued by the page's script into keys and sends the screen and spoken lines
 * back. readKey empties input_, rests if due, refills it, and waits only when the refill brings
 * nothing. showScreen takes the dialogue's finished lines, so keyWanted or runEnded comes before
 * it.
 */
#include "platform/web/pagePlatform.h"

#include <emscripten.h>

#include "platform/codePage437.h"
#include "platform/web/pageCalls.h"

namespace daycount::platform {

namespace {

// Flagged input carries the character in bits 0 to 7 and the scan code in bits 8 to 15: low bits
// 4800h give Key{0, 48h}.
std::optional<Key> keyOf(std::uint32_t input) {
  if ((input & page::keyInputFlag) != 0) {
    return Key{static_cast<std::uint8_t>(input & 0xFF),
               static_cast<std::uint8_t>(input >> 8 & 0xFF)};
  }
  if (input >= 1 && input <= 127) return Key{static_cast<std::uint8_t>(input), 0};
  if (const auto byte = codePage437Byte(static_cast<char32_t>(input))) return Key{*byte, 0};
  return std::nullopt;
}

}  // namespace

PagePlatform::PagePlatform(const MachineAnswers& answers, std::vector<std::string> environment)
    : Host(answers, std::move(environment)), restedAtMs_(emscripten_get_now()) {}

// Even a run that never waited for a key leaves its screen on the page; a
// start-up refusal, which wrote nothing there, leaves the screen empty.
PagePlatform::~PagePlatform() { restoreHandlers(); }

void PagePlatform::restoreHandlers() {
  if (!videoMemoryWritten()) return;
  dialogue_.runEnded(*this);
  showScreen();
}

void PagePlatform::windowScrolling() { dialogue_.windowScrolling(*this); }

void PagePlatform::showScreen() {
  renderer_.update(screenImageOf(*this));
  std::string lines;
  for (const std::string& line : dialogue_.takeLines()) lines.append(line).push_back('\n');
  if (!lines.empty()) page::speak(lines);
}

void PagePlatform::writeStandardOutput(std::string_view text) { page::showMessage(text); }

std::optional<Key> PagePlatform::readKey() {
  for (;;) {
    while (inputPosition_ < inputFilled_) {
      if (const auto key = keyOf(input_[inputPosition_++])) return key;
    }
    // Tested only once the batch is used up, so up to 1024 inputs pass between two looks at the
    // clock.
    if (emscripten_get_now() - restedAtMs_ >= busyLimitMs) {
      showScreen();
      page::rest();
      restedAtMs_ = emscripten_get_now();
    }
    inputPosition_ = 0;
    inputFilled_ = page::takeInput(input_.data(), input_.size());
    if (inputFilled_ == 0) {
      dialogue_.keyWanted(*this);
      showScreen();
      page::waitForInput();
      // The wait gave the page its turn too, so the busy time starts afresh.
      restedAtMs_ = emscripten_get_now();
    }
  }
}

}  // namespace daycount::platform
