// The program's fixed settings for the services, and the memory map that
// follows from them: the fixed areas in memory order, then the MemoryPool up to
// the top of the memory the host gives.
#pragma once

#include <cstdint>

#include "runtime/facilityTable.h"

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

// Sizes of the fixed areas of the services, in bytes.
inline constexpr std::uint32_t servicesAreaBytes = 10240;    // the services' code and working data
inline constexpr std::uint32_t programBodyCodeBytes = 2048;  // the program body's code
inline constexpr std::uint32_t workAreaBytes = 384;
inline constexpr std::uint32_t farPointerBytes = 4;  // what a FacilityTable slot holds on the PC
inline constexpr std::uint32_t facilityTableBytes = FacilityTable::slotCount * farPointerBytes;
inline constexpr std::uint32_t numericConstantBytes = 64;

// The program's own fixed areas, as the program measures them.
struct ProgramAreaSizes {
  std::uint32_t constantTableBytes = 0;
  std::uint32_t numericVariableBytes = 0;
  std::uint32_t stringVariableBytes = 0;
  std::uint32_t firstHandleTableBytes = 0;
};

// Where each fixed area starts, in paragraphs from the program's memory block.
struct MemoryMap {
  std::uint16_t dataAreaParagraph = 0;
  std::uint16_t firstTableParagraph = 0;
  std::uint16_t poolStartParagraph = 0;
  std::uint32_t neededParagraphs = 0;  // the fixed areas and the pool's minimum
};

// In memory order: the services, the program body's code, the constant
// table, the data area (work area, FacilityTable, variables, numeric
// constants), the stack, the first HandleTable, then the pool.
constexpr MemoryMap memoryMapFor(const ProgramAreaSizes& program) {
  MemoryMap map;
  std::uint32_t at = paragraphsFor(servicesAreaBytes) + paragraphsFor(programBodyCodeBytes);
  at += paragraphsFor(program.constantTableBytes);
  map.dataAreaParagraph = static_cast<std::uint16_t>(at);
  at += paragraphsFor(workAreaBytes + facilityTableBytes + program.numericVariableBytes +
                      program.stringVariableBytes + numericConstantBytes);
  at += paragraphsFor(buildSettings.stackBytes);
  map.firstTableParagraph = static_cast<std::uint16_t>(at);
  at += paragraphsFor(program.firstHandleTableBytes);
  map.poolStartParagraph = static_cast<std::uint16_t>(at);
  map.neededParagraphs = at + paragraphsFor(buildSettings.poolBytesNeeded);
  return map;
}

}  // namespace daycount
