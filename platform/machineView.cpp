#include "platform/machineView.h"

namespace daycount::platform {

namespace {

// Nothing let through: every write is the host's call.
const WriteThrough noneLetThrough;

PcMachine* machineOf(Platform& host) {
  if constexpr (!fastPaths) return nullptr;
  return dynamic_cast<PcMachine*>(&host);
}

}  // namespace

MachineView::MachineView(Platform& host)
    : host_(host),
      machine_(machineOf(host)),
      through_(machine_ == nullptr ? noneLetThrough : machine_->writesLetThrough()) {}

}  // namespace daycount::platform
