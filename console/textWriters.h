// The text writers: how a run of characters, a run of blanks and the scroll of
// the text window reach video memory in a text mode.
//
// Plain writer: each run is one store into video memory, each scroll one block
// copy and one fill. Retrace-synchronised writer (modes 2 and 3 with the snow
// check on, for the colour adapter whose memory accesses show as snow while it
// draws): before each cell it reads the status port until bit 0 (display
// enable off, the adapter not reading memory) is 0 and then until it is 1, and
// stores the cell right after; a scroll switches the display off instead, by
// writing the BIOS copy of the mode-control register (0040:0065) to port 3D8h
// with bit 3 (video enable) cleared, and on again with it set.
#pragma once

#include <cstdint>

#include "console/consoleState.h"
#include "platform/cells.h"
#include "platform/machineView.h"
#include "platform/platform.h"

namespace daycount {

// storeRun for the retrace-synchronised writer: the cells one at a time.
void storeRunSynchronised(platform::Platform& host, const ConsoleState& state, std::uint16_t offset,
                          const std::uint8_t* characters, std::uint16_t count);

// `count` characters in the console's attribute, from `offset` of its buffer.
// Here, beside the writers that call it, so that each run's store is made
// where the run is written (bench/README.md).
inline void storeRun(platform::MachineView& view, const ConsoleState& state, std::uint16_t offset,
                     const std::uint8_t* characters, std::uint16_t count) {
  if (state.writer == WriterKind::retraceSynchronised) {
    storeRunSynchronised(view.host(), state, offset, characters, count);
    return;
  }
  view.storeCells(state.videoSegment, offset, characters, count, state.attribute);
}

// `count` blanks in the console's attribute, from `offset`.
void fillBlanks(platform::Platform& host, const ConsoleState& state, std::uint16_t offset,
                std::uint16_t count);

// Rows 2 to H - 1 up by one row, row H - 1 blank; row H untouched. Gives the
// offset of row H - 1, where the cursor goes next.
std::uint16_t scrollWindowRows(platform::Platform& host, const ConsoleState& state);

}  // namespace daycount
