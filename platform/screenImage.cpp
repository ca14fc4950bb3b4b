/*
 * Reads the machine's grid and cursor into one value for drawing.
 */
#include "platform/screenImage.h"

namespace daycount::platform {

ScreenImage screenImageOf(const PcMachine& machine) {
  // `cells` is a span that owns nothing, so the page must outlive the image.
  return ScreenImage{machine.displayPage(), machine.columns(),      machine.rows(),
                     machine.cursorRow(),   machine.cursorColumn(), machine.cursorVisible()};
}

}  // namespace daycount::platform
