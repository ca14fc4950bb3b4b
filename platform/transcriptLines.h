// The lines of the pipe-mode transcript, made from the PC grid: a row is its
// cells from column 1 in UTF-8 glyphs of code page 437, without its trailing
// blank cells (isBlankCell), then "\n". Shared by the pipe host and by any
// host that must write the same transcript (the in-memory fuzz host).
#pragma once

#include <cstddef>
#include <string>

#include "platform/pcMachine.h"

namespace daycount::platform {

// The most bytes a row's line takes: every glyph at most three bytes, then "\n".
inline constexpr std::size_t transcriptLineBytes = 3 * wideColumns + 1;

// One row (from 1) as its transcript line, written from `out`, which has room
// for transcriptLineBytes; returns the end of what was written.
char* writeTranscriptRow(const PcMachine& machine, int row, char* out);

// One row (from 1) as its transcript line.
void appendTranscriptRow(const PcMachine& machine, int row, std::string& into);

// Rows 1 to H of the screen as the transcript ends, trailing empty rows left out.
void appendFinalScreen(const PcMachine& machine, std::string& into);

}  // namespace daycount::platform
