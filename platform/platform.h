// The host layer: one interface for everything the PC gave the program.
//
// Every layer above platform/ reaches the host only through this class, so the
// whole program runs against the in-memory host in tests and against each
// system's hosts in production: a terminal or pipe (platform/posix/), a
// console or pipe (platform/windows/), a browser page (platform/web/). The calls mirror the PC
// services they stand for (DOS functions, video BIOS functions, video memory, I/O ports, the BIOS
// data area, the BIOS keyboard service); their numbers are given beside each.
//
// Video memory is reached only through storeCells/fillCells/moveCells, never as
// a raw pointer: that lets a host keep it as a ring of rows, track what changed,
// or copy rows pushed off the window into a transcript. This is all a host must
// give; what the PC model offers beside it for speed is its own (machineView.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cells.h"

namespace daycount::platform {

// A key as the BIOS keyboard service delivers it (interrupt 16h, function 00h).
struct Key {
  std::uint8_t character = 0;  // 0 for keys that produce no character
  std::uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

struct DosVersion {
  std::uint8_t major = 0;  // DOS 1 answers 0 here
  std::uint8_t minor = 0;
};

enum class ProcessorClass : std::uint8_t { i8086 = 1, i80286OrLater = 2 };

// Interrupt 10h, function 0Fh.
struct VideoModeInfo {
  std::uint8_t mode = 3;
  std::uint8_t page = 0;
};

// Interrupt 10h, function 03h: zero-based row and column, and the shape.
struct CursorInfo {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint16_t shape = 0x0607;
};

// Interrupt 10h, function 12h with BL = 10h: the registers after the call.
struct EgaInformation {
  std::uint8_t bh = 0;
  std::uint8_t bl = 0x10;  // unchanged when no EGA answers
  std::uint8_t cl = 0;
};

// Interrupt 10h, function 1Ah with AL = 00h: the registers after the call.
struct DisplayCombination {
  std::uint8_t al = 0;
  std::uint8_t bl = 0;
};

// Interrupt 10h, function 01h: a cursor shape with bit 13 set hides the cursor.
inline constexpr std::uint16_t cursorInvisibleBit = 0x2000;

inline constexpr std::uint16_t colourTextSegment = 0xB800;
inline constexpr std::uint16_t monochromeTextSegment = 0xB000;
inline constexpr std::uint16_t colourStatusPort = 0x3DA;
inline constexpr std::uint16_t monochromeStatusPort = 0x3BA;
inline constexpr std::uint16_t colourModeControlPort = 0x3D8;
inline constexpr std::uint16_t biosModeControlOffset = 0x65;  // 0040:0065
inline constexpr std::uint16_t biosTickCountOffset = 0x6C;    // 0040:006C, 32 bits
// The equipment list's bit for an installed coprocessor (interrupt 11h).
inline constexpr std::uint16_t equipmentCoprocessorBit = 0x0002;
// Where the ROM holds its identification text (F000:FFEA), six bytes.
inline constexpr std::uint32_t romIdentificationAddress = 0xFFFEA;
inline constexpr std::size_t romIdentificationBytes = 6;

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- DOS ---------------------------------------------------------------
  virtual DosVersion dosVersion() = 0;  // function 30h
  // Function 4Ah: the largest size, in paragraphs, that the program's memory
  // block can be given. The block itself is memoryBlock().
  virtual std::uint16_t largestMemoryBlockParagraphs() = 0;
  // The program's memory block, from its first paragraph; at least
  // largestMemoryBlockParagraphs() x 16 bytes.
  virtual std::span<std::uint8_t> memoryBlock() = 0;
  // Function 09h: a refusal message to standard output, unchanged, no line end.
  virtual void writeStandardOutput(std::string_view text) = 0;
  // The environment block: its texts in order ("NAME=value"), without the
  // zero bytes that end each of them on the PC.
  virtual const std::vector<std::string>& environment() = 0;

  // ---- processor and equipment -------------------------------------------
  virtual ProcessorClass processorClass() = 0;
  virtual std::uint16_t equipmentList() = 0;  // interrupt 11h (equipmentCoprocessorBit)
  // The non-waiting coprocessor probe of an 8086-class machine: true when the
  // stored status word's low byte came back 0.
  virtual bool probeCoprocessor() = 0;

  // ---- video BIOS (interrupt 10h) ----------------------------------------
  virtual VideoModeInfo currentVideoMode() = 0;          // 0Fh
  virtual CursorInfo cursor(std::uint8_t page) = 0;      // 03h
  virtual void setCursorShape(std::uint16_t shape) = 0;  // 01h
  virtual void setCursorPosition(std::uint8_t page, std::uint8_t row,
                                 std::uint8_t column) = 0;                     // 02h, zero-based
  virtual void setVideoMode(std::uint8_t mode) = 0;                            // 00h
  virtual void setPalette(const std::array<std::uint8_t, 17>& registers) = 0;  // 10h/02h
  virtual EgaInformation egaInformation() = 0;                                 // 12h, BL = 10h
  virtual DisplayCombination displayCombination() = 0;                         // 1Ah, AL = 00h

  // ---- video memory (text modes: a cell is character, then attribute) -----
  // Offsets are byte offsets in the adapter's buffer at `segment`; every call
  // stays inside one 32 KB buffer.
  virtual void storeCells(std::uint16_t segment, std::uint16_t offset,
                          const std::uint8_t* characters, std::uint16_t count,
                          std::uint8_t attribute) = 0;
  virtual void fillCells(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                         std::uint8_t character, std::uint8_t attribute) = 0;
  // A block copy of `count` cells, overlapping allowed (as a string move).
  virtual void moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                         std::uint16_t count) = 0;
  // The text window's scroll: rows 2 to `rows` - 1 of the page of `columns`
  // at `offset` one row up (the block copy of moveCells), then row `rows` - 1
  // blank in `attribute` (the fill of fillCells); row `rows` untouched. One
  // call, so that a host may make both at once; unless it does, it is exactly
  // those two calls.
  virtual void scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                                std::uint8_t rows, std::uint8_t attribute) {
    const auto rowBytes = static_cast<std::uint16_t>(2 * columns);
    moveCells(segment, offset, static_cast<std::uint16_t>(offset + rowBytes),
              static_cast<std::uint16_t>(columns * (rows - 2)));
    fillCells(segment, static_cast<std::uint16_t>(offset + rowBytes * (rows - 2)), columns,
              blankCharacter, attribute);
  }

  // ---- I/O ports, BIOS data area (segment 0040h), ROM --------------------
  virtual std::uint8_t readPort(std::uint16_t port) = 0;
  virtual void writePort(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t readBiosByte(std::uint16_t offset) = 0;
  virtual void writeBiosByte(std::uint16_t offset, std::uint8_t value) = 0;
  // A word of the data area, low byte at `offset` (a cursor word: column, row).
  virtual void writeBiosWord(std::uint16_t offset, std::uint16_t value) = 0;
  // Bytes of the machine's ROM from physical address `address` (F000:FFEA is FFFEAh).
  virtual void readRom(std::uint32_t address, std::span<std::uint8_t> into) = 0;

  // ---- keyboard (interrupt 16h) ------------------------------------------
  // Waits for the next key and takes it; nullopt when no key will ever come
  // (the end of input: the program then ends as at its normal end).
  virtual std::optional<Key> readKey() = 0;

  // ---- interrupt vectors -------------------------------------------------
  // Installing the system's handlers and putting the previous ones back; on a
  // POSIX host these are the terminal's mode and the signal dispositions.
  virtual void installHandlers() = 0;
  virtual void restoreHandlers() = 0;
};

}  // namespace daycount::platform
