// The DisplayModeTable: what the console needs of each BIOS video mode it
// writes text in, one row per mode. Only the text modes have rows here: 0 and
// 1 (40 x 25 colour), 2 and 3 (80 x 25 colour), 7 (80 x 25 monochrome); a mode
// without a row has no text writer (initConsole then sets mode 3, see
// consoleOutput.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "console/consoleOutput.h"
#include "platform/platform.h"
#include "platform/textGrid.h"

namespace daycount {

struct DisplayModeRow {
  std::uint8_t mode = 0;  // the BIOS mode the row belongs to (the table's key)
  std::uint16_t statusPort = 0;
  std::uint16_t videoSegment = 0;
  std::uint16_t pageSize = 0;    // bytes per display page
  std::uint16_t screenSize = 0;  // low byte columns, high byte rows
  // For modes 2 and 3, retraceSynchronised means "when the snow check is on".
  WriterKind writer = WriterKind::plain;
};

namespace displayModes {

constexpr std::uint16_t screenSize(std::uint8_t columns, std::uint8_t rows) {
  return static_cast<std::uint16_t>(rows << 8 | columns);
}

constexpr DisplayModeRow textRow(std::uint8_t mode, std::uint8_t columns, bool monochrome,
                                 WriterKind writer) {
  DisplayModeRow row;
  row.mode = mode;
  row.statusPort = monochrome ? platform::monochromeStatusPort : platform::colourStatusPort;
  row.videoSegment = monochrome ? platform::monochromeTextSegment : platform::colourTextSegment;
  row.pageSize = columns == platform::narrowColumns ? 2048 : 4096;
  row.screenSize = screenSize(columns, platform::textRows);
  row.writer = writer;
  return row;
}

}  // namespace displayModes

inline constexpr std::array<DisplayModeRow, 5> displayModeTable = {
    displayModes::textRow(0, platform::columnsOfMode(0), false, WriterKind::plain),
    displayModes::textRow(1, platform::columnsOfMode(1), false, WriterKind::plain),
    displayModes::textRow(2, platform::columnsOfMode(2), false, WriterKind::retraceSynchronised),
    displayModes::textRow(3, platform::columnsOfMode(3), false, WriterKind::retraceSynchronised),
    displayModes::textRow(7, platform::columnsOfMode(7), true, WriterKind::plain),
};

// A page of 25 rows of cells must fit the page size the row gives it.
static_assert([] {
  for (const DisplayModeRow& row : displayModeTable) {
    const int cells = (row.screenSize & 0xFF) * (row.screenSize >> 8);
    if (2 * cells > row.pageSize) return false;
  }
  return true;
}());

// The row of `mode`, or nullptr when the console has no text writer for it.
constexpr const DisplayModeRow* findDisplayMode(std::uint8_t mode) {
  for (const DisplayModeRow& row : displayModeTable) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

}  // namespace daycount
