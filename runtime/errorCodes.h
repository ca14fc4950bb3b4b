// The run-time error codes, each named once: what "Error N at pgm-ctr: ..."
// reports, and what every service raises or tests.
#pragma once

#include <cstdint>

namespace daycount {

using RuntimeErrorCode = std::uint8_t;

// Not errors: the work area's cells hold noRuntimeError while nothing failed,
// and raiseError takes pendingArithmeticFault for the fault already recorded.
inline constexpr RuntimeErrorCode noRuntimeError = 0;
inline constexpr RuntimeErrorCode pendingArithmeticFault = 0;

// Faults of the arithmetic unit (and a number that has no text).
inline constexpr RuntimeErrorCode invalidOperationError = 5;
inline constexpr RuntimeErrorCode overflowError = 6;
inline constexpr RuntimeErrorCode divisionByZeroError = 11;

// The string store.
inline constexpr RuntimeErrorCode poolExhaustedError = 7;  // its memory, even after reclaiming
inline constexpr RuntimeErrorCode noHandleLeftError = 14;
inline constexpr RuntimeErrorCode stringTooLongError = 15;

// Codes from here up are internal errors, reported without a location.
inline constexpr RuntimeErrorCode firstInternalError = 241;
inline constexpr RuntimeErrorCode storeDamagedError = 242;
inline constexpr RuntimeErrorCode missingFacilityError = 244;  // an empty FacilityTable slot

}  // namespace daycount
