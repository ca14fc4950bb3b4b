// Writing into the PC model's display page as the console does, for the
// tests of the hosts that show it: a run of cells in one row, attribute 7.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pcMachine.h"

namespace daycount::testing {

// Row and column from 1, in the colour text page of the host's mode.
inline void writeAt(platform::PcMachine& host, int row, int column, std::string_view bytes) {
  host.storeCells(platform::colourTextSegment,
                  static_cast<std::uint16_t>(2 * ((row - 1) * host.columns() + column - 1)),
                  reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  static_cast<std::uint16_t>(bytes.size()), 7);
}

}  // namespace daycount::testing
