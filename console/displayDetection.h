// The display detection run once at start, and the EGA palette it leads to.
//
// BIOS answers it reads (interrupt 10h):
// - function 12h, BL = 10h (EGA information): an EGA answers when afterwards
//   BH <= 1, BL <= 3 and CL < 0Ch; BH 0 is a colour display, 1 a monochrome one;
// - function 1Ah, AL = 00h (display combination): a VGA answers when AL comes
//   back 1Ah and BL is 7, 8, 0Bh or 0Ch;
// - the ROM bytes at F000:FFEA, "COMPAQ" on machines whose colour adapter does
//   not snow.
#pragma once

#include "platform/platform.h"

namespace daycount {

struct DisplayDetection {
  bool snowCheck = false;
  bool egaPresent = false;
  bool egaMonochrome = false;
};

// What the display is, from the start mode, the "CGASNOWCHK" switch and the
// BIOS's answers; `hercYes` is the "HERC" switch.
DisplayDetection detectDisplayOf(platform::Platform& host, bool hercYes);

// The sixteen palette registers and the border, for the display found; nothing
// when no EGA was found (function 10h, subfunction 02h).
void programPalette(platform::Platform& host, const DisplayDetection& found);

}  // namespace daycount
