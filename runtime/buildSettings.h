// The program's fixed settings for the services, and the memory map that
// follows from them: the fixed areas in memory order, then the MemoryPool up to
// the top of the memory the host gives.
#pragma once

#include <cstdint>

namespace daycount {

inline constexpr std::uint32_t paragraphBytes = 16;

constexpr std::uint32_t paragraphsFor(std::uint32_t bytes) {
  return (bytes + paragraphBytes - 1) / paragraphBytes;
}

struct BuildSettings {
  bool needs80286 = true;
  bool needsCoprocessor = false;  // the arithmetic is emulated when none is present
  std::uint16_t arenaBytes = 32768;
  std::uint16_t stackBytes = 1536;
  std::uint32_t poolBytesNeeded = 32768;
};

inline constexpr BuildSettings buildSettings{};

// Sizes of the fixed areas, in bytes, in memory order.
inline constexpr std::uint32_t servicesAreaBytes = 10240;    // the services' code and working data
inline constexpr std::uint32_t programBodyCodeBytes = 2048;  // the program body's code
inline constexpr std::uint32_t workAreaBytes = 384;
inline constexpr std::uint32_t facilityTableBytes = 370 * 4;
inline constexpr std::uint32_t numericVariableBytes = 22 * 4;
inline constexpr std::uint32_t stringVariableBytes = 5 * 2;
inline constexpr std::uint32_t numericConstantBytes = 64;
inline constexpr std::uint32_t dataAreaBytes = workAreaBytes + facilityTableBytes +
                                               numericVariableBytes + stringVariableBytes +
                                               numericConstantBytes;
inline constexpr std::uint32_t handleTableBytes = 16 + 2048 * 6;  // header and 2048 entries
static_assert(handleTableBytes == 12304, "a HandleTable is 769 units of the pool");

// Where each fixed area starts, in paragraphs from the program's memory block.
struct MemoryMap {
  std::uint16_t dataAreaParagraph = 0;
  std::uint16_t firstTableParagraph = 0;
  std::uint16_t poolStartParagraph = 0;
  std::uint32_t neededParagraphs = 0;  // the fixed areas and the pool's minimum
};

constexpr MemoryMap memoryMapFor(std::uint32_t constantTableBytes) {
  MemoryMap map;
  std::uint32_t at = paragraphsFor(servicesAreaBytes) + paragraphsFor(programBodyCodeBytes);
  at += paragraphsFor(constantTableBytes);
  map.dataAreaParagraph = static_cast<std::uint16_t>(at);
  at += paragraphsFor(dataAreaBytes);
  at += paragraphsFor(buildSettings.stackBytes);
  map.firstTableParagraph = static_cast<std::uint16_t>(at);
  at += paragraphsFor(handleTableBytes);
  map.poolStartParagraph = static_cast<std::uint16_t>(at);
  map.neededParagraphs = at + paragraphsFor(buildSettings.poolBytesNeeded);
  return map;
}

}  // namespace daycount
