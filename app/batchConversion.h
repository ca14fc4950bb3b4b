// Many dates at once (daycount --batch): every request of the sources
// converted by the dialogue's own steps, one CSV row each.
//
// Each field is the answer to its question: it fills the AnswerLine as the
// typed answer would (its first 255 bytes, the most an answer holds) and is
// taken by the same answer conversion, store and acceptance tests, in the
// dialogue's order, the first rejected field naming the row's error. An
// accepted request runs the dialogue's era normalisation, day numbers and
// conversion, and its row shows the numbers of the dialogue's result block in
// the program's number format, without the sign position's blank and the
// trailing blank. A run-time error ends only its request: its row gets the
// error's number and meaning, and the program body begins again
// (beginProgramBody: variables, string store, string stack, arithmetic unit
// and error state all as at the start), so that no request's result depends
// on one that failed before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/batchStreams.h"
#include "platform/pcMachine.h"

namespace daycount {

// The batch's exit statuses.
inline constexpr int batchAllConverted = 0;
inline constexpr int batchRowFailed = 1;
inline constexpr int batchCannotRead = 2;

// Reads the named sources in order (none: standard input, as "-" does),
// writes the header and the rows to the streams' output, and returns the exit
// status: 0 when every request converted, 1 when a row has an error, 2 when a
// source could not be read (its message on standard error; the others are
// still converted), standard output could not be written, start-up refused
// or the host's memory ran out.
int runBatch(const std::vector<std::string>& sources, platform::BatchStreams& streams,
             const platform::MachineAnswers& answers, std::vector<std::string> environment);

}  // namespace daycount
