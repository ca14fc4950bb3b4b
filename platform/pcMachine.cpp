#include "platform/pcMachine.h"

#include <algorithm>
#include <cstring>

namespace daycount::platform {

namespace {

constexpr std::uint16_t biosCursorShapeOffset = 0x60;  // 0040:0060, the cursor type word
constexpr std::uint16_t biosModeOffset = 0x49;         // 0040:0049, the current mode

}  // namespace

PcMachine::PcMachine(const MachineAnswers& answers, std::vector<std::string> environment)
    : answers_(answers),
      environment_(std::move(environment)),
      memory_(static_cast<std::size_t>(answers.memoryKib) * 1024, 0),
      colourBuffer_(textBufferBytes),
      monochromeBuffer_(textBufferBytes),
      mode_(answers.startMode) {
  for (std::size_t i = 0; i < textBufferBytes; i += 2) {
    colourBuffer_[i] = monochromeBuffer_[i] = ' ';
    colourBuffer_[i + 1] = monochromeBuffer_[i + 1] = 7;
  }
  bios_[biosModeOffset] = mode_;
  setCursorShape(answers.startCursor.shape);
  setCursorPosition(0, answers.startCursor.row, answers.startCursor.column);
  // The mode-control register as the BIOS set it: video on, blink, 80 or 40 columns.
  bios_[biosModeControlOffset] = mode_ >= 2 ? 0x29 : 0x28;
}

std::uint16_t PcMachine::largestMemoryBlockParagraphs() {
  return static_cast<std::uint16_t>(std::min<std::size_t>(memory_.size() / 16, 0xFFFF));
}

std::uint16_t PcMachine::equipmentList() {
  return static_cast<std::uint16_t>(answers_.coprocessorInstalled ? 0x0002 : 0x0000);
}

VideoModeInfo PcMachine::currentVideoMode() { return {mode_, columns(), 0}; }

CursorInfo PcMachine::cursor(std::uint8_t page) {
  const std::uint16_t offset = biosCursorWordOffset + 2 * (page & 7);
  return {bios_[offset + 1], bios_[offset],
          static_cast<std::uint16_t>(bios_[biosCursorShapeOffset + 1] << 8 |
                                     bios_[biosCursorShapeOffset])};
}

void PcMachine::setCursorShape(std::uint16_t shape) {
  bios_[biosCursorShapeOffset] = static_cast<std::uint8_t>(shape & 0xFF);
  bios_[biosCursorShapeOffset + 1] = static_cast<std::uint8_t>(shape >> 8);
}

void PcMachine::setCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  const std::uint16_t offset = biosCursorWordOffset + 2 * (page & 7);
  bios_[offset] = column;
  bios_[offset + 1] = row;
}

void PcMachine::setVideoMode(std::uint8_t mode) {
  mode_ = mode;
  bios_[biosModeOffset] = mode;
}

void PcMachine::setPalette(const std::array<std::uint8_t, 17>& registers) {
  palette_ = registers;
  ++paletteWrites_;
}

const std::uint8_t* PcMachine::textBuffer(std::uint16_t segment) const {
  return segment == monochromeTextSegment ? monochromeBuffer_.data() : colourBuffer_.data();
}

std::uint8_t* PcMachine::textBuffer(std::uint16_t segment) {
  return segment == monochromeTextSegment ? monochromeBuffer_.data() : colourBuffer_.data();
}

void PcMachine::storeCells(std::uint16_t segment, std::uint16_t offset,
                           const std::uint8_t* characters, std::uint16_t count,
                           std::uint8_t attribute) {
  videoMemoryWritten_ = true;
  std::uint8_t* buffer = textBuffer(segment);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = (offset + 2u * i) % textBufferBytes;
    buffer[at] = characters[i];
    buffer[at + 1] = attribute;
  }
}

void PcMachine::fillCells(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                          std::uint8_t character, std::uint8_t attribute) {
  videoMemoryWritten_ = true;
  std::uint8_t* buffer = textBuffer(segment);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = (offset + 2u * i) % textBufferBytes;
    buffer[at] = character;
    buffer[at + 1] = attribute;
  }
}

void PcMachine::moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                          std::uint16_t count) {
  videoMemoryWritten_ = true;
  std::uint8_t* buffer = textBuffer(segment);
  const std::size_t bytes = 2u * count;
  if (destination + bytes > textBufferBytes || source + bytes > textBufferBytes) return;
  if (segment == displaySegment() && destination == 0 && source == 2 * columns() && count != 0) {
    windowScrolling();
  }
  std::memmove(buffer + destination, buffer + source, bytes);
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
  constexpr std::uint32_t identificationAddress = 0xFFFEA;
  for (std::size_t i = 0; i < into.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    into[i] = at >= identificationAddress && at < identificationAddress + 6
                  ? answers_.romIdentification[at - identificationAddress]
                  : 0xFF;
  }
}

std::uint8_t PcMachine::columns() const { return columnsOfMode(mode_); }

std::uint16_t PcMachine::displaySegment() const {
  return mode_ == 7 ? monochromeTextSegment : colourTextSegment;
}

std::span<const std::uint8_t> PcMachine::displayPage() const {
  return {textBuffer(displaySegment()), 2u * columns() * rows()};
}

std::uint8_t PcMachine::cellCharacter(int row, int column) const {
  return textBuffer(displaySegment())[2 * ((row - 1) * columns() + (column - 1))];
}

std::uint8_t PcMachine::cellAttribute(int row, int column) const {
  return textBuffer(displaySegment())[2 * ((row - 1) * columns() + (column - 1)) + 1];
}

int PcMachine::rowLength(int row) const {
  const std::uint8_t* cells = displayPage().data() + 2 * (row - 1) * columns();
  int length = columns();
  while (length > 0 && (cells[2 * (length - 1)] == ' ' || cells[2 * (length - 1)] == 0)) --length;
  return length;
}

int PcMachine::cursorRow() const { return bios_[biosCursorWordOffset + 1] + 1; }
int PcMachine::cursorColumn() const { return bios_[biosCursorWordOffset] + 1; }

std::uint16_t PcMachine::cursorShape() const {
  return static_cast<std::uint16_t>(bios_[biosCursorShapeOffset + 1] << 8 |
                                    bios_[biosCursorShapeOffset]);
}

bool PcMachine::cursorVisible() const { return (cursorShape() & 0x2000) == 0; }

}  // namespace daycount::platform
