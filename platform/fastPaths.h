// Whether the fast paths are built. Each fast path is a shortcut of a general
// rule, taken only where it gives the same result; the general path is the
// reference. The build option DAYCOUNT_FAST_PATHS=OFF leaves every shortcut
// out at once, so the whole suite runs on the general paths alone.
//
// A shortcut is written as `if constexpr (fastPaths) { ... }` in front of the
// general path, calling the rule it shortcuts (a bound check, a tag test, a
// plain-cell scan) rather than writing it again.
#pragma once

#ifndef DAYCOUNT_FAST_PATHS
#define DAYCOUNT_FAST_PATHS 1
#endif

namespace daycount {

inline constexpr bool fastPaths = DAYCOUNT_FAST_PATHS != 0;

}  // namespace daycount
