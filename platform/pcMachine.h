// The part of the PC that every host shares: the adapters' text buffers, the
// BIOS data area, the status and mode-control ports, the video BIOS answers and
// the program's memory block. Every host derives from it (the in-memory host of
// the tests, and each system's pipe, terminal, console and page hosts) and adds
// where keys come from and how the grid reaches the user.
//
// What it answers, the same on every host: DOS 3.30, an
// 80286-or-later processor, a coprocessor where the host has hardware 80-bit
// arithmetic, the start mode with page 0 and the cursor at the top-left corner
// with shape 0607h, no EGA, a VGA with a colour display, no COMPAQ ROM, and a
// status port whose retrace bit toggles on every read, and a BIOS tick count
// that moves on at every read of its low byte (a timer tick comes between any
// two looks at it, so a wait for the next tick never spins).
//
// The text buffers are 32 KB each, addressed by byte offset as on the adapter.
// The display page of the display segment (the one the grid shows, from
// offset 0) lives apart from its buffer, in a taller strip that slides: the
// text window's scroll (the block copy of rows 2 to H - 1 onto row 1) moves
// the page's start down one row and copies only rows H - 1 and H, instead of
// the whole window (and only row H when the scroll comes with its new blank
// row, scrollTextWindow); once the strip's end is reached the page goes back
// to its start in one copy. So the page stays contiguous (displayPage) and a
// scroll costs two rows at most, whatever the window's height.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/cells.h"
#include "platform/platform.h"
#include "platform/textGrid.h"
#include "platform/writeThrough.h"

namespace daycount::platform {

inline constexpr std::size_t textBufferBytes = 32768;
inline constexpr std::size_t pageRowAlignment = 16;

// What takeTypedKeys took: `bytes` typed bytes, then `key` when `keyAfter`.
struct TypedKeys {
  std::uint16_t bytes = 0;
  bool keyAfter = false;
  Key key;
};

struct MachineAnswers {
  DosVersion dos{3, 30};
  ProcessorClass processor = ProcessorClass::i80286OrLater;
  bool coprocessorInstalled = false;  // the equipment list's bit 1
  bool coprocessorProbe = false;      // what the 8086-class probe finds
  std::uint8_t startMode = 3;
  CursorInfo startCursor{0, 0, 0x0607};
  EgaInformation ega{};                        // no EGA answers
  DisplayCombination combination{0x1A, 0x08};  // a VGA with a colour display
  std::array<std::uint8_t, romIdentificationBytes> romIdentification{'I', 'B', 'M', ' ', 'P', 'C'};
  std::uint32_t memoryKib = 640;  // the program's memory block
};

class PcMachine : public Platform {
 public:
  explicit PcMachine(const MachineAnswers& answers, std::vector<std::string> environment);

  DosVersion dosVersion() override { return answers_.dos; }
  std::uint16_t largestMemoryBlockParagraphs() override;
  std::span<std::uint8_t> memoryBlock() override { return {memory_.get(), memoryBytes_}; }
  const std::vector<std::string>& environment() override { return environment_; }

  ProcessorClass processorClass() override { return answers_.processor; }
  std::uint16_t equipmentList() override;
  bool probeCoprocessor() override { return answers_.coprocessorProbe; }

  VideoModeInfo currentVideoMode() override;
  CursorInfo cursor(std::uint8_t page) override;
  void setCursorShape(std::uint16_t shape) override;
  void setCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) override;
  void setVideoMode(std::uint8_t mode) override;
  void setPalette(const std::array<std::uint8_t, 17>& registers) override;
  EgaInformation egaInformation() override { return answers_.ega; }
  DisplayCombination displayCombination() override { return answers_.combination; }

  void storeCells(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
                  std::uint16_t count, std::uint8_t attribute) override;
  void fillCells(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                 std::uint8_t character, std::uint8_t attribute) override;
  void moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                 std::uint16_t count) override;
  void scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                        std::uint8_t rows, std::uint8_t attribute) override;

  std::uint8_t readPort(std::uint16_t port) override;
  void writePort(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t readBiosByte(std::uint16_t offset) override;
  void writeBiosByte(std::uint16_t offset, std::uint8_t value) override {
    bios_[offset & 0xFF] = value;
  }
  void writeBiosWord(std::uint16_t offset, std::uint16_t value) override {
    storeBiosWord(bios_.data(), offset, value);
  }
  void readRom(std::uint32_t address, std::span<std::uint8_t> into) override;

  void installHandlers() override {}
  void restoreHandlers() override {}

  // ---- beside the host's calls, for speed (machineView.h) -------------------
  // Keys already at hand, taken without waiting: those that are each one byte
  // of an answer (isAnswerByte, biosKeys.h), at most `most` of them,
  // into `into`, then the key after them when that is at hand too; `typed`
  // says what was taken. The keys after those come through readKey. A host
  // that reads its keys one at a time takes none.
  virtual void takeTypedKeys(std::uint8_t* /*into*/, std::uint16_t /*most*/, TypedKeys& typed) {
    typed = {};
  }
  // Where the page and the data area may be written in place; nothing while
  // the host watches every write.
  const WriteThrough& writesLetThrough() const { return through_; }

  // ---- what the user would see (for hosts and tests) -----------------------
  std::uint8_t mode() const { return mode_; }
  std::uint8_t columns() const;
  std::uint8_t rows() const { return textRows; }
  std::uint16_t displaySegment() const;
  // The start page of the display segment: character and attribute of each
  // cell, row by row, columns() x rows() cells. It starts on a boundary of
  // pageRowAlignment bytes, and so does each of its rows (80 or 160 bytes).
  std::span<const std::uint8_t> displayPage() const;
  // Row and column from 1, on the start page.
  std::uint8_t cellCharacter(int row, int column) const;
  std::uint8_t cellAttribute(int row, int column) const;
  // The cells of a row (from 1) up to its last one that is not a blank cell
  // (isBlankCell): the row as a line of text, without its trailing blanks.
  int rowLength(int row) const;
  // The cursor where the BIOS data area holds it (from 1), and its visibility.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const;
  std::uint16_t cursorShape() const;
  const std::array<std::uint8_t, 17>& palette() const { return palette_; }
  int paletteWrites() const { return paletteWrites_; }
  const std::vector<std::uint8_t>& modeControlWrites() const { return modeControlWrites_; }
  int statusPortReads() const { return statusReads_; }
  // Whether the program has written video memory at all (a start-up refusal never does).
  bool videoMemoryWritten() const { return videoMemoryWritten_; }

  // A byte of an adapter's buffer by its offset, as the adapter holds it.
  std::uint8_t bufferByte(std::uint16_t segment, std::uint16_t offset) const;

 protected:
  // The text window scrolls up by one row: seen as the block copy of the
  // display page's row 2 onto row 1 (the console moves rows 2 to H - 1 in one
  // copy, alone or in scrollTextWindow). Called just before the copy, while
  // row 1 still holds the row that leaves the screen.
  virtual void windowScrolling() {}
  // Every PC model shows the grid from its page and data area, watching no
  // single cell store, BIOS word or cursor call, so a MachineView makes them
  // in place. A model whose every such write must reach it as a call (a test
  // host that counts them) watches them; letWritesThrough undoes that.
  void watchEveryWrite();
  void letWritesThrough();

 private:
  // The display page's bytes, how many, and where a byte of a buffer lives.
  std::size_t pageBytes() const { return pageBytes_; }
  // Whether `segment` is the one whose start the mode shows.
  bool shown(std::uint16_t segment) const {
    return (segment == monochromeTextSegment) == monochromeShown_;
  }
  std::uint8_t* flatBuffer(std::uint16_t segment);
  const std::uint8_t* flatBuffer(std::uint16_t segment) const;
  const std::uint8_t* cellByte(std::uint16_t segment, std::size_t offset) const;
  std::uint8_t* cellByte(std::uint16_t segment, std::size_t offset);
  // The cells [offset, offset + 2 x count) when they lie together, else nullptr.
  std::uint8_t* run(std::uint16_t segment, std::size_t offset, std::size_t count);
  // Whether the cells lie inside the display page (and so together in the strip).
  bool insidePage(std::uint16_t segment, std::uint16_t offset, std::uint16_t count) const;
  // storeCells and fillCells for the cells that do not lie inside the display
  // page.
  void storeCellsOffPage(std::uint16_t segment, std::uint16_t offset,
                         const std::uint8_t* characters, std::uint16_t count,
                         std::uint8_t attribute);
  void fillCellsOffPage(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                        std::uint8_t character, std::uint8_t attribute);
  // Cells that do not lie together (round the buffer's end, across the page's
  // edge), one by one: the character of cell i at characters[i x characterStep].
  void storeApart(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
                  std::size_t characterStep, std::uint16_t count, std::uint8_t attribute);
  // The display page into the strip, and back into its buffer (around a mode set).
  void takePage();
  void givePageBack();
  // The window's scroll of rows `rowBytes` long, by sliding the page down the
  // strip; row H - 1 as the block copy leaves it, or blank in `attribute`.
  template <std::size_t rowBytes, bool blankRow>
  void scrollPage(std::uint8_t attribute);
  // The window's scroll as moveCells sees it (blankRow false) or as
  // scrollTextWindow does (true): the host told, then the page slid.
  template <bool blankRow>
  void scrollWindowPage(std::uint8_t attribute);
  // scrollTextWindow for any window but the display page's, as its two calls;
  // a call of its own, which keeps the display page's scroll, the one made at
  // every line end, short (bench/README.md).
  [[gnu::noinline]] void scrollOtherWindow(std::uint16_t segment, std::uint16_t offset,
                                           std::uint8_t columns, std::uint8_t rows,
                                           std::uint8_t attribute);
  // Any other block move of cells.
  void moveBlock(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                 std::uint16_t count);

  MachineAnswers answers_;
  std::vector<std::string> environment_;
  std::unique_ptr<std::uint8_t[], void (*)(void*)> memory_;
  std::size_t memoryBytes_;
  std::vector<std::uint8_t> colourBuffer_;
  std::vector<std::uint8_t> monochromeBuffer_;
  // The display page's strip (its length in pcMachine.cpp), on a boundary of
  // pageRowAlignment, as the page's rows are promised (displayPage).
  struct alignas(pageRowAlignment) StripBytes {
    std::uint8_t bytes[2u * wideColumns * 512];
  };
  std::unique_ptr<StripBytes> strip_;
  std::uint8_t* page_ = nullptr;  // the display page's first byte, in the strip
  // What the mode decides of the page, kept from the mode's set-up (takePage)
  // for every store's test: its bytes, which buffer holds it, and the display
  // segment; and its columns, for the window's scroll.
  std::size_t pageBytes_ = 0;
  bool monochromeShown_ = false;
  std::uint16_t pageSegment_ = 0;
  std::uint8_t pageColumns_ = 0;
  // The window's scroll in the current mode: rows 2 to H - 1 (from this source,
  // this many cells) onto row 1 of the display segment.
  std::uint16_t windowRowsSource_ = 0;
  std::uint16_t windowRowsCount_ = 0;
  std::array<std::uint8_t, 256> bios_{};
  std::array<std::uint8_t, 17> palette_{};
  std::vector<std::uint8_t> modeControlWrites_;
  std::uint8_t mode_;
  std::uint8_t status_ = 0;
  int paletteWrites_ = 0;
  int statusReads_ = 0;
  bool videoMemoryWritten_ = false;
  WriteThrough through_;
};

}  // namespace daycount::platform
