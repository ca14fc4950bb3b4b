// The lines of the pipe-mode transcript, made from the PC grid: a row is its
// cells from column 1 in UTF-8 glyphs of code page 437, without its trailing
// blank cells (isBlankCell), then "\n". Shared by the pipe host and by any
// host that must write the same transcript (the in-memory fuzz host).
#pragma once

#include <string>

#include "platform/pcMachine.h"

namespace daycount::platform {

// One row (from 1) as its transcript line.
void appendTranscriptRow(const PcMachine& machine, int row, std::string& into);

// Rows 1 to H of the screen as the transcript ends, trailing empty rows left out.
void appendFinalScreen(const PcMachine& machine, std::string& into);

}  // namespace daycount::platform
