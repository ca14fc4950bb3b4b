/*
 * Turns an error code into one printed report and ends the program. raiseError first settles the
 * code and location in the work area, then writes both through the attached screen, with
 * formatErrorNumber making the digits. With no screen attached the report is skipped and the
 * program just ends.
 */
#include "runtime/runtimeErrors.h"

#include <array>
#include <string_view>

#include "runtime/arithmeticUnit.h"
#include "runtime/programEnd.h"

namespace daycount {

std::size_t formatErrorNumber(std::int32_t value, std::span<std::uint8_t, 11> into) {
  into[0] = value < 0 ? '-' : ' ';
  // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 gives 2147483648,
  // whose ten digits just fill reversed.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::array<std::uint8_t, 10> reversed{};
  std::size_t count = 0;
  // The body runs once even for 0, which so yields one digit.
  do {
    reversed[count++] = static_cast<std::uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (std::size_t i = 0; i < count; ++i) into[1 + i] = reversed[count - 1 - i];
  return 1 + count;
}

void RuntimeErrors::resetErrorState() {
  work_.currentErrorCode = noRuntimeError;
  work_.locationOffset = 0;
  work_.locationArea = 0;
  work_.pendingArithmeticError = noRuntimeError;
}

void RuntimeErrors::raiseError(RuntimeErrorCode code) {
  if (arithmetic_ != nullptr) arithmetic_->resetArithmetic();
  // A fault already pending replaces whatever code was passed in.
  if (work_.pendingArithmeticError != noRuntimeError) {
    code = static_cast<RuntimeErrorCode>(work_.pendingArithmeticError);
    work_.pendingArithmeticError = noRuntimeError;
  }
  work_.currentErrorCode = code;
  // Codes from firstInternalError up keep the location already in the work area.
  if (code < firstInternalError) {
    // The byte just before the return point is the last byte of the call.
    if (work_.returnPoint != 0) {
      work_.locationOffset = static_cast<std::uint16_t>(work_.returnPoint - 1);
      work_.locationArea = programBodyArea;
    } else {
      work_.locationOffset = 0xFFFF;
      work_.locationArea = unknownArea;
    }
  }
  ScreenForRuntime* screen = termination_.screen();
  if (screen != nullptr) {
    screen->restoreConsole();
    screen->loadModeParameters();
    screen->useNormalAttribute();
    screen->endLine();
    auto write = [screen](std::string_view text) {
      screen->writeRun(reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<std::uint16_t>(text.size()));
    };
    std::array<std::uint8_t, 11> number{};
    write("Error");
    screen->writeRun(number.data(),
                     static_cast<std::uint16_t>(formatErrorNumber(work_.currentErrorCode, number)));
    // Offset and area both 0 mean no location, so that part is left out.
    if (work_.locationOffset != 0 || work_.locationArea != 0) {
      write(" at pgm-ctr:");
      // The area forms the upper 16 bits: area 15 with offset 0xFFFF prints as 1048575.
      const auto location = static_cast<std::int32_t>(
          (static_cast<std::uint32_t>(work_.locationArea) << 16) | work_.locationOffset);
      screen->writeRun(number.data(),
                       static_cast<std::uint16_t>(formatErrorNumber(location, number)));
    }
  }
  termination_.endProgram();
}

}  // namespace daycount
