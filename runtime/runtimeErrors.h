// Run-time errors: the one report of a failure that the program cannot absorb
// ("Error", the code, " at pgm-ctr:" and the location, on a new line), after
// which the program ends through endProgram.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/workArea.h"

namespace daycount {

class ArithmeticUnit;
class Termination;

// The code area that holds the program body, and the one for a return point
// that lies in no code area.
inline constexpr std::uint16_t programBodyArea = 0;
inline constexpr std::uint16_t unknownArea = 15;

class RuntimeErrors {
 public:
  RuntimeErrors(WorkArea& work, Termination& termination)
      : work_(work), termination_(termination) {}

  void attachArithmetic(ArithmeticUnit& arithmetic) { arithmetic_ = &arithmetic; }

  // pendingArithmeticFault stands for the fault already pending. Does not return.
  [[noreturn]] void raiseError(RuntimeErrorCode code);

  // The error state of the services' work area back to "no error".
  void resetErrorState();

 private:
  WorkArea& work_;
  Termination& termination_;
  ArithmeticUnit* arithmetic_ = nullptr;
};

// A sign character (blank, or "-") and the decimal digits without leading
// zeros; returns the number of bytes written (at most 11).
std::size_t formatErrorNumber(std::int32_t value, std::span<std::uint8_t, 11> into);

}  // namespace daycount
