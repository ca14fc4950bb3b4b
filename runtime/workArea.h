// The services' work area: the cells that start-up clears and that the
// run-time services share (the exit status, the pending arithmetic error, the
// error state of the report, the control words in use, the top of memory)
// and the return point of the program body's current call.
#pragma once

#include <cstdint>

#include "runtime/errorCodes.h"
#include "runtime/extendedReal.h"

namespace daycount {

// A control word of the program: 64-bit precision, infinity control, the
// given rounding, denormal, underflow and precision masked (invalid,
// zero-divide and overflow are faults), and the reserved bits as given.
constexpr std::uint16_t programControlWord(std::uint16_t rounding, std::uint16_t reservedBits) {
  return static_cast<std::uint16_t>(ControlWordField::infinityControl |
                                    ControlWordField::precision64 | rounding |
                                    ArithmeticFlag::denormal | ArithmeticFlag::underflow |
                                    ArithmeticFlag::precision | reservedBits);
}

// The reserved bits of the program's words: those of the unit's initial word.
inline constexpr std::uint16_t programReservedBits =
    initialControlWord & ControlWordField::reservedBits;

struct ControlWords {
  std::uint16_t defaultWord =
      programControlWord(ControlWordField::roundNearest, programReservedBits);
  std::uint16_t floorWord = programControlWord(ControlWordField::roundDown, programReservedBits);
  // Every exception masked, no reserved bits: for work that must raise no fault.
  static constexpr std::uint16_t quietWord = ControlWordField::infinityControl |
                                             ControlWordField::precision64 |
                                             ControlWordField::roundNearest | ArithmeticFlag::all;
};
static_assert(ControlWords{}.defaultWord == 0x1372 && ControlWords{}.floorWord == 0x1772 &&
              ControlWords::quietWord == 0x133F);

struct WorkArea {
  std::uint16_t exitStatus = 0;  // nothing in this program sets it
  std::uint16_t pendingArithmeticError = 0;
  std::uint16_t currentErrorCode = 0;
  std::uint16_t locationOffset = 0;
  std::uint16_t locationArea = 0;
  // The position in the program body to which the current service call will
  // return; 0 while no call of the program body is under way (a return point
  // in no code area). A 16-bit position, held in 32 bits so that a call's
  // return point is one store of a constant.
  std::uint32_t returnPoint = 0;
  ControlWords controlWords;
  std::uint32_t topOfMemoryParagraphs = 0;
};

}  // namespace daycount
