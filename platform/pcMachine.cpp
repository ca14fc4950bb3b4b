#include "platform/pcMachine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/cellScan.h"
#include "platform/fastPaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace daycount::platform {

namespace {

constexpr std::uint16_t biosModeOffset = 0x49;  // 0040:0049, the current mode

// The display page's strip: 512 rows of the widest mode, so the page goes back
// to the strip's start once in about five hundred scrolls.
constexpr std::size_t stripBytes = 2u * wideColumns * 512;
static_assert(2 * narrowColumns % pageRowAlignment == 0 && 2 * wideColumns % pageRowAlignment == 0,
              "every row of a page on the strip starts on the boundary the strip's start does");
static_assert(stripBytes >= 2 * 2u * wideColumns * textRows,
              "the strip holds a page and its slack");

// The program's memory block, zero as DOS would not promise but as a fresh
// process gets it: calloc takes such pages from the system untouched, so only
// the parts the program uses ever become resident. nullptr when the system
// refuses it: the block then has no size, and start-up finds it too small.
std::uint8_t* zeroedBlock(std::size_t bytes) {
  return static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(bytes, 1), 1));
}

// A row of 80 or 160 bytes, in 16-byte pieces, the length a constant of each case.
template <std::size_t bytes>
void copyRowOf(std::uint8_t* to, const std::uint8_t* from) {
  static_assert(bytes % 16 == 0, "rows are whole 16-byte pieces");
  for (std::size_t at = 0; at < bytes; at += 16) std::memcpy(to + at, from + at, 16);
}

#if defined(__SSE2__)
// Four, eight or sixteen characters a time, interleaved with the attribute.
// A run that is not whole groups ends with the group that ends at
// its last character, which stores again the cells it overlaps with the same
// bytes; no byte before the run's characters or after them is read or stored.
void storeFourCells(std::uint8_t* cells, const std::uint8_t* characters, __m128i attributes) {
  std::int32_t four = 0;
  std::memcpy(&four, characters, 4);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(cells),
                   _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), attributes));
}

void storeEightCells(std::uint8_t* cells, const std::uint8_t* characters, __m128i attributes) {
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(characters));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(eight, attributes));
}

void storeSixteenCells(std::uint8_t* cells, const std::uint8_t* characters, __m128i attributes) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(sixteen, attributes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 16), _mm_unpackhi_epi8(sixteen, attributes));
}

// A run of four cells or more. The loops stop short of the run's end, so that
// the group ending at the last cell is always the one stored last.
inline void storeInGroups(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                          std::uint8_t attribute) {
  // The attribute in every byte.
  const __m128i attributes =
      _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(attribute * 0x01010101u)), 0);
  if (count < 8) {
    storeFourCells(cells, characters, attributes);
    storeFourCells(cells + 2 * (count - 4), characters + (count - 4), attributes);
    return;
  }
  if (count < 16) {
    storeEightCells(cells, characters, attributes);
    storeEightCells(cells + 2 * (count - 8), characters + (count - 8), attributes);
    return;
  }
  for (std::size_t i = 0; i + 16 < count; i += 16) {
    storeSixteenCells(cells + 2 * i, characters + i, attributes);
  }
  storeSixteenCells(cells + 2 * (count - 16), characters + (count - 16), attributes);
}
#endif

// Characters with their attribute into cells that lie together: a run of four
// or more in groups where the system has them, else one by one.
inline void storeTogether(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                          std::uint8_t attribute) {
#if defined(__SSE2__)
  if constexpr (fastPaths) {
    if (count >= 4) {
      storeInGroups(cells, characters, count, attribute);
      return;
    }
  }
#endif
  storeEach(cells, characters, count, attribute);
}

// Eight cells, each as its two bytes lie in memory.
using CellPiece = std::array<std::uint8_t, 16>;

CellPiece pieceOf(std::uint8_t character, std::uint8_t attribute) {
  CellPiece piece;
#if defined(__SSE2__)
  // The cell as a little-endian word (character, then attribute), eight times.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(piece.data()),
                   _mm_set1_epi16(static_cast<std::int16_t>(character | attribute << 8)));
#else
  // The cell repeated in each 16-bit lane of a 64-bit word: four cells in the
  // same order on any host.
  const std::array<std::uint8_t, 2> cellBytes{character, attribute};
  std::uint16_t cell = 0;
  std::memcpy(&cell, cellBytes.data(), 2);
  const std::uint64_t fourCells = cell * 0x0001000100010001u;
  std::memcpy(piece.data(), &fourCells, 8);
  std::memcpy(piece.data() + 8, &fourCells, 8);
#endif
  return piece;
}

// A row of 80 or 160 bytes filled with one cell, in 16-byte pieces, the
// length a constant of each case as in copyRowOf.
template <std::size_t bytes>
void fillRowOf(std::uint8_t* to, std::uint8_t character, std::uint8_t attribute) {
  static_assert(bytes % 16 == 0, "rows are whole 16-byte pieces");
  const CellPiece piece = pieceOf(character, attribute);
  for (std::size_t at = 0; at < bytes; at += 16) std::memcpy(to + at, piece.data(), 16);
}

// A blank or other character with its attribute into cells that lie together:
// the cell stored count times.
void fillTogether(std::uint8_t* cells, std::uint16_t count, std::uint8_t character,
                  std::uint8_t attribute) {
  for (std::uint16_t i = 0; i < count; ++i) {
    cells[2 * i] = character;
    cells[2 * i + 1] = attribute;
  }
}

}  // namespace

void storeRunOnPage(std::uint8_t* cells, const std::uint8_t* characters, std::size_t count,
                    std::uint8_t attribute) {
  storeTogether(cells, characters, count, attribute);
}

PcMachine::PcMachine(const MachineAnswers& answers, std::vector<std::string> environment)
    : answers_(answers),
      environment_(std::move(environment)),
      memory_(zeroedBlock(static_cast<std::size_t>(answers.memoryKib) * 1024), std::free),
      memoryBytes_(memory_ ? static_cast<std::size_t>(answers.memoryKib) * 1024 : 0),
      colourBuffer_(textBufferBytes),
      monochromeBuffer_(textBufferBytes),
      strip_(std::make_unique<StripBytes>()),
      mode_(answers.startMode) {
  for (std::size_t i = 0; i < textBufferBytes; i += 2) {
    colourBuffer_[i] = monochromeBuffer_[i] = blankCharacter;
    colourBuffer_[i + 1] = monochromeBuffer_[i + 1] = normalAttribute;
  }
  takePage();
  bios_[biosModeOffset] = mode_;
  setCursorShape(answers.startCursor.shape);
  setCursorPosition(0, answers.startCursor.row, answers.startCursor.column);
  // The mode-control register as the BIOS set it: video on, blink, 80 or 40 columns.
  bios_[biosModeControlOffset] = mode_ >= 2 ? 0x29 : 0x28;
  letWritesThrough();
}

std::uint16_t PcMachine::largestMemoryBlockParagraphs() {
  return static_cast<std::uint16_t>(std::min<std::size_t>(memoryBytes_ / 16, 0xFFFF));
}

std::uint16_t PcMachine::equipmentList() {
  return answers_.coprocessorInstalled ? equipmentCoprocessorBit : std::uint16_t{0};
}

VideoModeInfo PcMachine::currentVideoMode() { return {mode_, 0}; }

CursorInfo PcMachine::cursor(std::uint8_t page) {
  const std::uint16_t offset = biosCursorWordOffset + 2 * (page & 7);
  return {bios_[offset + 1], bios_[offset],
          static_cast<std::uint16_t>(bios_[biosCursorShapeOffset + 1] << 8 |
                                     bios_[biosCursorShapeOffset])};
}

void PcMachine::setCursorShape(std::uint16_t shape) { storeCursorShape(bios_.data(), shape); }

void PcMachine::setCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  storeCursorPosition(bios_.data(), page, row, column);
}

void PcMachine::setVideoMode(std::uint8_t mode) {
  givePageBack();
  mode_ = mode;
  takePage();
  bios_[biosModeOffset] = mode;
}

void PcMachine::setPalette(const std::array<std::uint8_t, 17>& registers) {
  palette_ = registers;
  ++paletteWrites_;
}

// ---- the text buffers and the display page's strip --------------------------

std::uint8_t* PcMachine::flatBuffer(std::uint16_t segment) {
  return segment == monochromeTextSegment ? monochromeBuffer_.data() : colourBuffer_.data();
}

const std::uint8_t* PcMachine::flatBuffer(std::uint16_t segment) const {
  return segment == monochromeTextSegment ? monochromeBuffer_.data() : colourBuffer_.data();
}

// The display page is the first pageBytes() of the buffer that the mode shows.
const std::uint8_t* PcMachine::cellByte(std::uint16_t segment, std::size_t offset) const {
  if (shown(segment) && offset < pageBytes()) return page_ + offset;
  return flatBuffer(segment) + offset;
}

std::uint8_t* PcMachine::cellByte(std::uint16_t segment, std::size_t offset) {
  return const_cast<std::uint8_t*>(std::as_const(*this).cellByte(segment, offset));
}

std::uint8_t* PcMachine::run(std::uint16_t segment, std::size_t offset, std::size_t count) {
  const std::size_t end = offset + 2 * count;
  if (end > textBufferBytes) return nullptr;  // wraps round the buffer
  if (shown(segment) && offset < pageBytes() && end > pageBytes())
    return nullptr;  // leaves the page
  return cellByte(segment, offset);
}

void PcMachine::takePage() {
  static_assert(sizeof(StripBytes) == stripBytes, "the strip's bytes");
  monochromeShown_ = mode_ == 7;
  pageBytes_ = 2u * columns() * rows();
  std::memcpy(strip_->bytes, flatBuffer(displaySegment()), pageBytes());
  page_ = strip_->bytes;
  pageSegment_ = displaySegment();
  pageColumns_ = columns();
  windowRowsSource_ = static_cast<std::uint16_t>(2 * columns());
  windowRowsCount_ = static_cast<std::uint16_t>(columns() * (rows() - 2));
  // A new page is let through from its first store on.
  through_.segment = WriteThrough::noSegment;
  through_.pageBytes = static_cast<std::uint32_t>(pageBytes_);
}

void PcMachine::letWritesThrough() {
  through_.page = &page_;
  through_.bios = bios_.data();
  if (videoMemoryWritten_) through_.segment = pageSegment_;
}

void PcMachine::watchEveryWrite() {
  through_ = WriteThrough{};
  through_.pageBytes = static_cast<std::uint32_t>(pageBytes_);
}

void PcMachine::givePageBack() { std::memcpy(flatBuffer(displaySegment()), page_, pageBytes()); }

// Rows 2 to H - 1 onto rows 1 to H - 2, row H as it was, row H - 1 as it was
// or blank. The row's length a constant of each width, so that every size and
// offset is one. A blank row H - 1 is filled over the old row H's place, so
// the copy of row H - 1 is not made at all.
template <std::size_t rowBytes, bool blankRow>
void PcMachine::scrollPage(std::uint8_t attribute) {
  constexpr std::size_t page = rowBytes * textRows;
  std::uint8_t* const strip = strip_->bytes;
  if (page_ + rowBytes + page > strip + stripBytes) {
    std::memmove(strip, page_, page);
    page_ = strip;
  }
  std::uint8_t* const old = page_;
  copyRowOf<rowBytes>(old + page, old + page - rowBytes);
  if constexpr (blankRow) {
    fillRowOf<rowBytes>(old + page - rowBytes, blankCharacter, attribute);
  } else {
    copyRowOf<rowBytes>(old + page - rowBytes, old + page - 2 * rowBytes);
  }
  page_ = old + rowBytes;
}

std::uint8_t PcMachine::bufferByte(std::uint16_t segment, std::uint16_t offset) const {
  return *cellByte(segment, offset % textBufferBytes);
}

// Whether cells [offset, offset + 2 x count) of `segment` lie inside the display
// page, as the console's stores all do: they are then the strip's, found at once.
// The display segment itself is the one test; any other segment that the mode
// shows as well is left to the general path.
bool PcMachine::insidePage(std::uint16_t segment, std::uint16_t offset, std::uint16_t count) const {
  return insideDisplayPage(pageSegment_, pageBytes(), segment, offset, count);
}

void PcMachine::storeCells(std::uint16_t segment, std::uint16_t offset,
                           const std::uint8_t* characters, std::uint16_t count,
                           std::uint8_t attribute) {
  videoMemoryWritten_ = true;
  // Video memory written: from now on the page's stores may be let through.
  if (through_.bios != nullptr) through_.segment = pageSegment_;
  if (!insidePage(segment, offset, count)) {
    storeCellsOffPage(segment, offset, characters, count, attribute);
    return;
  }
  storeOnPage(page_ + offset, characters, count, attribute);
}

void PcMachine::storeCellsOffPage(std::uint16_t segment, std::uint16_t offset,
                                  const std::uint8_t* characters, std::uint16_t count,
                                  std::uint8_t attribute) {
  if (std::uint8_t* cells = run(segment, offset, count)) {
    storeTogether(cells, characters, count, attribute);
    return;
  }
  storeApart(segment, offset, characters, 1, count, attribute);
}

void PcMachine::fillCells(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                          std::uint8_t character, std::uint8_t attribute) {
  videoMemoryWritten_ = true;
  if (!insidePage(segment, offset, count)) {
    fillCellsOffPage(segment, offset, count, character, attribute);
    return;
  }
  fillTogether(page_ + offset, count, character, attribute);
}

void PcMachine::fillCellsOffPage(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                                 std::uint8_t character, std::uint8_t attribute) {
  if (std::uint8_t* cells = run(segment, offset, count)) {
    fillTogether(cells, count, character, attribute);
    return;
  }
  storeApart(segment, offset, &character, 0, count, attribute);
}

void PcMachine::storeApart(std::uint16_t segment, std::uint16_t offset,
                           const std::uint8_t* characters, std::size_t characterStep,
                           std::uint16_t count, std::uint8_t attribute) {
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = (offset + 2u * i) % textBufferBytes;
    *cellByte(segment, at) = characters[i * characterStep];
    *cellByte(segment, (at + 1) % textBufferBytes) = attribute;
  }
}

void PcMachine::moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                          std::uint16_t count) {
  videoMemoryWritten_ = true;
  // The window's scroll, the common move, is known by its four arguments at once.
  if constexpr (fastPaths) {
    if (destination == 0 && source == windowRowsSource_ && count == windowRowsCount_ &&
        segment == pageSegment_) {
      scrollWindowPage<false>(0);
      return;
    }
  }
  moveBlock(segment, destination, source, count);
}

// The console's scroll of the display page, known by its arguments at once,
// is the copy and the blank row together; any other is the two calls, out of
// line.
void PcMachine::scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                                 std::uint8_t rows, std::uint8_t attribute) {
  if constexpr (fastPaths) {
    if (offset == 0 && segment == pageSegment_ && columns == pageColumns_ && rows == textRows) {
      videoMemoryWritten_ = true;
      scrollWindowPage<true>(attribute);
      return;
    }
  }
  scrollOtherWindow(segment, offset, columns, rows, attribute);
}

void PcMachine::scrollOtherWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                                  std::uint8_t rows, std::uint8_t attribute) {
  Platform::scrollTextWindow(segment, offset, columns, rows, attribute);
}

// The host told, then the page slid.
template <bool blankRow>
void PcMachine::scrollWindowPage(std::uint8_t attribute) {
  windowScrolling();
  if (columns() == wideColumns) {
    scrollPage<2 * wideColumns, blankRow>(attribute);
  } else {
    scrollPage<2 * narrowColumns, blankRow>(attribute);
  }
}

void PcMachine::moveBlock(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                          std::uint16_t count) {
  const std::size_t bytes = 2u * count;
  if (destination + bytes > textBufferBytes || source + bytes > textBufferBytes) return;
  const std::size_t rowBytes = 2u * columns();
  if (segment == displaySegment() && destination == 0 && source == rowBytes && count != 0) {
    windowScrolling();
  }
  std::uint8_t* to = run(segment, destination, count);
  const std::uint8_t* from = run(segment, source, count);
  if (to != nullptr && from != nullptr) {
    std::memmove(to, from, bytes);
    return;
  }
  // Across the page's edge: byte by byte, through a copy, as one block move.
  std::vector<std::uint8_t> moved(bytes);
  for (std::size_t i = 0; i < bytes; ++i) moved[i] = *cellByte(segment, source + i);
  for (std::size_t i = 0; i < bytes; ++i) *cellByte(segment, destination + i) = moved[i];
}

std::uint8_t PcMachine::readBiosByte(std::uint16_t offset) {
  const std::uint8_t at = offset & 0xFF;
  const std::uint8_t value = bios_[at];
  if (at == biosTickCountOffset) {
    // A timer tick after every look: the 32-bit count moves on by one.
    for (std::uint8_t i = 0; i < 4 && ++bios_[biosTickCountOffset + i] == 0; ++i) {
    }
  }
  return value;
}

std::uint8_t PcMachine::readPort(std::uint16_t port) {
  if (port == colourStatusPort || port == monochromeStatusPort) {
    ++statusReads_;
    status_ ^= 0x01;  // the retrace bit toggles on every read, so no wait hangs
    return status_;
  }
  return 0xFF;
}

void PcMachine::writePort(std::uint16_t port, std::uint8_t value) {
  if (port == colourModeControlPort) modeControlWrites_.push_back(value);
}

void PcMachine::readRom(std::uint32_t address, std::span<std::uint8_t> into) {
  for (std::size_t i = 0; i < into.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    into[i] =
        at >= romIdentificationAddress && at < romIdentificationAddress + romIdentificationBytes
            ? answers_.romIdentification[at - romIdentificationAddress]
            : 0xFF;
  }
}

std::uint8_t PcMachine::columns() const { return columnsOfMode(mode_); }

std::uint16_t PcMachine::displaySegment() const {
  return mode_ == 7 ? monochromeTextSegment : colourTextSegment;
}

std::span<const std::uint8_t> PcMachine::displayPage() const { return {page_, pageBytes()}; }

std::uint8_t PcMachine::cellCharacter(int row, int column) const {
  return page_[2 * ((row - 1) * columns() + (column - 1))];
}

std::uint8_t PcMachine::cellAttribute(int row, int column) const {
  return page_[2 * ((row - 1) * columns() + (column - 1)) + 1];
}

int PcMachine::rowLength(int row) const {
  return static_cast<int>(cellsToLastShown(page_ + 2u * (row - 1) * columns(), columns()));
}

int PcMachine::cursorRow() const { return bios_[biosCursorWordOffset + 1] + 1; }
int PcMachine::cursorColumn() const { return bios_[biosCursorWordOffset] + 1; }

std::uint16_t PcMachine::cursorShape() const {
  return static_cast<std::uint16_t>(bios_[biosCursorShapeOffset + 1] << 8 |
                                    bios_[biosCursorShapeOffset]);
}

bool PcMachine::cursorVisible() const { return (cursorShape() & cursorInvisibleBit) == 0; }

}  // namespace daycount::platform
