// The console's view of the PC model: what the model offers beside the host's
// calls, for speed only. Where the host lets its writes through, a store
// inside the display page, a BIOS word and the cursor's calls are made in
// place, and typed bytes the host has at hand are taken as one run. Where it
// does not, or where the host is some other Platform, each is the host's call
// (or, for the typed keys, nothing), so a new host implements only the
// Platform contract. With the fast paths left out of the build, every write is
// the call and no keys are taken ahead.
#pragma once

#include <cstdint>

#include "platform/fastPaths.h"
#include "platform/pcMachine.h"
#include "platform/platform.h"
#include "platform/writeThrough.h"

namespace daycount::platform {

class MachineView {
 public:
  explicit MachineView(Platform& host);

  // What storeCells, setCursorShape, setCursorPosition and writeBiosWord do,
  // with no call where the host has let such writes through (a store only
  // inside the display page), else the call itself.
  void storeCells(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
                  std::uint16_t count, std::uint8_t attribute) {
    if (insideDisplayPage(through_.segment, through_.pageBytes, segment, offset, count)) {
      storeOnPage(*through_.page + offset, characters, count, attribute);
      return;
    }
    host_.storeCells(segment, offset, characters, count, attribute);
  }
  void setCursorShape(std::uint16_t shape) {
    if (through_.bios != nullptr) {
      storeCursorShape(through_.bios, shape);
      return;
    }
    host_.setCursorShape(shape);
  }
  void setCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
    if (through_.bios != nullptr) {
      storeCursorPosition(through_.bios, page, row, column);
      return;
    }
    host_.setCursorPosition(page, row, column);
  }
  void writeBiosWord(std::uint16_t offset, std::uint16_t value) {
    if (through_.bios != nullptr) {
      storeBiosWord(through_.bios, offset, value);
      return;
    }
    host_.writeBiosWord(offset, value);
  }
  Platform& host() { return host_; }
  // The PC model's takeTypedKeys; none taken where the host is no PC model.
  void takeTypedKeys(std::uint8_t* into, std::uint16_t most, TypedKeys& typed) {
    if (machine_ == nullptr) {
      typed = {};
      return;
    }
    machine_->takeTypedKeys(into, most, typed);
  }

 private:
  Platform& host_;
  PcMachine* machine_;
  const WriteThrough& through_;
};

}  // namespace daycount::platform
