// The text modes' grids, as the video BIOS sets them: 40 x 25 cells in modes
// 0 and 1, 80 x 25 in modes 2, 3 and 7. Every part that sizes a row, a page
// or a screen takes the sizes from here.
#pragma once

#include <cstdint>

namespace daycount::platform {

inline constexpr std::uint8_t narrowColumns = 40;
inline constexpr std::uint8_t wideColumns = 80;
inline constexpr std::uint8_t textRows = 25;

constexpr std::uint8_t columnsOfMode(std::uint8_t mode) {
  return mode <= 1 ? narrowColumns : wideColumns;
}

}  // namespace daycount::platform
