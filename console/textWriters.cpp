#include "console/textWriters.h"

namespace daycount {

namespace {

constexpr std::uint8_t blank = platform::blankCharacter;
constexpr std::uint8_t retraceBit = 0x01;      // status port bit 0
constexpr std::uint8_t videoEnableBit = 0x08;  // mode-control register bit 3

bool synchronised(const ConsoleState& state) {
  return state.writer == WriterKind::retraceSynchronised;
}

void waitForRetrace(platform::Platform& host, std::uint16_t statusPort) {
  while ((host.readPort(statusPort) & retraceBit) != 0) {
  }
  while ((host.readPort(statusPort) & retraceBit) == 0) {
  }
}

void setVideoEnable(platform::Platform& host, bool on) {
  const std::uint8_t control = host.readBiosByte(platform::biosModeControlOffset);
  host.writePort(
      platform::colourModeControlPort,
      static_cast<std::uint8_t>(on ? control | videoEnableBit : control & ~videoEnableBit));
}

}  // namespace

void storeRunSynchronised(platform::Platform& host, const ConsoleState& state, std::uint16_t offset,
                          const std::uint8_t* characters, std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) {
    waitForRetrace(host, state.statusPort);
    host.storeCells(state.videoSegment, static_cast<std::uint16_t>(offset + 2 * i), characters + i,
                    1, state.attribute);
  }
}

void fillBlanks(platform::Platform& host, const ConsoleState& state, std::uint16_t offset,
                std::uint16_t count) {
  if (!synchronised(state)) {
    host.fillCells(state.videoSegment, offset, count, blank, state.attribute);
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    waitForRetrace(host, state.statusPort);
    host.fillCells(state.videoSegment, static_cast<std::uint16_t>(offset + 2 * i), 1, blank,
                   state.attribute);
  }
}

namespace {

// The copy and the new blank row, as every writer makes them, in one host
// call; gives the offset of row H - 1, worked out after the call so that
// nothing is kept across it.
std::uint16_t moveRowsUp(platform::Platform& host, const ConsoleState& state) {
  host.scrollTextWindow(state.videoSegment, state.pageBase, state.width, state.height,
                        state.attribute);
  return static_cast<std::uint16_t>(state.pageBase + 2 * state.width * (state.height - 2));
}

// With the display off nothing snows, so the copy and the new blank row need
// no waits. Apart, so that the plain writer's scroll, made at every line end,
// carries nothing of the display's switching (bench/README.md).
[[gnu::noinline]] std::uint16_t moveRowsUpWithDisplayOff(platform::Platform& host,
                                                         const ConsoleState& state) {
  setVideoEnable(host, false);
  const std::uint16_t lastWindowRow = moveRowsUp(host, state);
  setVideoEnable(host, true);
  return lastWindowRow;
}

}  // namespace

std::uint16_t scrollWindowRows(platform::Platform& host, const ConsoleState& state) {
  if (synchronised(state)) return moveRowsUpWithDisplayOff(host, state);
  return moveRowsUp(host, state);
}

}  // namespace daycount
