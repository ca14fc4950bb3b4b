#include "platform/machineView.h"

namespace daycount::platform {

namespace {

// Nothing let through: every write is the host's call.
const WriteThrough noneLetThrough;

// Every host of the program is a PC model; a Platform that is not one, a host
// written to the contract alone, gets each write as its call, as does every
// host in the build without the fast paths.
PcMachine* machineOf(Platform& host) {
  if constexpr (fastPaths) return dynamic_cast<PcMachine*>(&host);
  return nullptr;
}

}  // namespace

MachineView::MachineView(Platform& host)
    : host_(host),
      machine_(machineOf(host)),
      through_(machine_ == nullptr ? noneLetThrough : machine_->writesLetThrough()) {}

}  // namespace daycount::platform
