// What every host (pipe mode, terminal mode, on any system) adds to the PC model for the
// program's main: the fatal signal, if any, that ended the run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/pcMachine.h"

namespace daycount::platform {

class Host : public PcMachine {
 public:
  Host(const MachineAnswers& answers, std::vector<std::string> environment)
      : PcMachine(answers, std::move(environment)) {}

  // SIGTERM, SIGHUP, SIGINT or SIGQUIT when one ended the run (the
  // program then ended as at the end of input; a console's control event
  // counts as SIGTERM); 0 otherwise.
  virtual int fatalSignal() const { return 0; }
};

}  // namespace daycount::platform
