// Pipe mode on a POSIX system (PipeHost): keys read from an input descriptor,
// the transcript written to an output descriptor. An input descriptor left
// non-blocking is waited on, not taken as ended when it has no byte yet.
// SIGPIPE is ignored from installHandlers to restoreHandlers, so a reader
// that goes away fails the output instead of killing the program.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform/pipeHost.h"

namespace daycount::platform {

class PipePlatform final : public PipeHost {
 public:
  PipePlatform(const MachineAnswers& answers, std::vector<std::string> environment, int inputFd,
               int outputFd);
  ~PipePlatform() override;
  PipePlatform(const PipePlatform&) = delete;
  PipePlatform& operator=(const PipePlatform&) = delete;

  void installHandlers() override;
  void restoreHandlers() override;

 protected:
  std::size_t readInput(std::uint8_t* into, std::size_t capacity) override;

 private:
  void putBackSigpipe();

  int inputFd_;
  struct sigaction previousSigpipe_ {};
  bool sigpipeIgnored_ = false;
};

}  // namespace daycount::platform
