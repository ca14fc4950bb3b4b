// The conversion dialogue, the program body: the greeting, one date per loop
// (calendar, day, month, year, era, each asked again until acceptable), the
// framed result, the question for another date, and the farewell.
#pragma once

#include "app/programServices.h"
#include "app/programVariables.h"

namespace daycount {

// Runs the program body from beginProgramBody to endProgram; never returns.
[[noreturn]] void runDialogue(ProgramServices& services, ProgramVariables& variables);

}  // namespace daycount
