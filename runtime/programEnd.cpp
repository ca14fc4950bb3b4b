/*
 * Restores console and handlers before throwing, and keeps only the exit status's low byte: 256
 * leaves as 0.
 */
#include "runtime/programEnd.h"

#include "platform/platform.h"
#include "runtime/workArea.h"

namespace daycount {

void Termination::endProgram() {
  if (screen_ != nullptr) screen_->restoreConsole();
  host_.restoreHandlers();
  throw ProgramEnded{static_cast<std::uint8_t>(work_.exitStatus & 0xFF)};
}

}  // namespace daycount
