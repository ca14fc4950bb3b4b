// Whether a terminal's mode is the one it had: every flag word and every
// control character (raw mode changes VMIN and VTIME among them).
#pragma once

#include <termios.h>

#include <algorithm>

namespace daycount::testing {

inline bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

}  // namespace daycount::testing
