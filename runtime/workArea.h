// The services' work area: the cells that start-up clears and that the
// run-time services share (the exit status, the pending arithmetic error, the
// error state of the report, the control words in use, the top of memory)
// and the return point of the program body's current call.
#pragma once

#include <cstdint>

#include "runtime/errorCodes.h"

namespace daycount {

struct ControlWords {
  std::uint16_t defaultWord = 0x1372;   // nearest, invalid/zero-divide/overflow unmasked
  std::uint16_t floorWord = 0x1772;     // as default, rounding down
  static constexpr std::uint16_t quietWord = 0x133F;  // every exception masked, no reserved bits
};

struct WorkArea {
  std::uint16_t exitStatus = 0;  // nothing in this program sets it
  std::uint16_t pendingArithmeticError = 0;
  std::uint16_t currentErrorCode = 0;
  std::uint16_t locationOffset = 0;
  std::uint16_t locationArea = 0;
  // The position in the program body to which the current service call will
  // return; 0 while no call of the program body is under way (a return point
  // in no code area).
  std::uint16_t returnPoint = 0;
  ControlWords controlWords;
  std::uint32_t topOfMemoryParagraphs = 0;
};

}  // namespace daycount
