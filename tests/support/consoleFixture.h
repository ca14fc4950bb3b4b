// A console on the in-memory host, for the tests of console output and line
// input: the host counts the calls the console makes (so that a writer that
// stores cell by cell, a missing or extra scroll, or output with the cursor
// shown is caught) and notes the cursor each time a key is taken.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/consoleOutput.h"
#include "platform/memoryPlatform.h"
#include "runtime/programEnd.h"
#include "runtime/workArea.h"

namespace daycount::testing {

// The cursor as the user saw it when the editor asked for a key.
struct CursorAtKey {
  bool visible = false;
  int row = 0;
  int column = 0;
  int storesSoFar = 0;
};

class ScreenHost : public platform::MemoryPlatform {
 public:
  ScreenHost(const platform::MachineAnswers& answers, std::vector<std::string> environment,
             std::uint8_t page = 0)
      : MemoryPlatform(answers, std::move(environment)), page_(page) {
    watchEveryWrite();
  }

  platform::VideoModeInfo currentVideoMode() override {
    platform::VideoModeInfo info = MemoryPlatform::currentVideoMode();
    info.page = page_;
    return info;
  }
  void storeCells(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* characters,
                  std::uint16_t count, std::uint8_t attribute) override {
    ++storeCalls;
    if (cursorVisible()) ++callsWithCursorShown;
    MemoryPlatform::storeCells(segment, offset, characters, count, attribute);
  }
  void fillCells(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                 std::uint8_t character, std::uint8_t attribute) override {
    if (cursorVisible()) ++callsWithCursorShown;
    MemoryPlatform::fillCells(segment, offset, count, character, attribute);
  }
  void moveCells(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                 std::uint16_t count) override {
    ++scrolls;
    if (cursorVisible()) ++callsWithCursorShown;
    MemoryPlatform::moveCells(segment, destination, source, count);
  }
  // The window's scroll as its copy and its fill, each counted as above.
  void scrollTextWindow(std::uint16_t segment, std::uint16_t offset, std::uint8_t columns,
                        std::uint8_t rows, std::uint8_t attribute) override {
    Platform::scrollTextWindow(segment, offset, columns, rows, attribute);
  }
  void setCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) override {
    ++positionCalls;
    MemoryPlatform::setCursorPosition(page, row, column);
  }
  std::optional<platform::Key> readKey() override {
    atKeys.push_back({cursorVisible(), cursorRow(), cursorColumn(), storeCalls});
    return MemoryPlatform::readKey();
  }

  // A cell of any page of the display (row and column from 1).
  std::uint8_t pageCell(int page, int pageBytes, int row, int column) const {
    return bufferByte(
        displaySegment(),
        static_cast<std::uint16_t>(page * pageBytes + 2 * ((row - 1) * columns() + column - 1)));
  }

  int storeCalls = 0;
  int scrolls = 0;  // every window scroll is one block copy
  int positionCalls = 0;
  int callsWithCursorShown = 0;
  std::vector<CursorAtKey> atKeys;

 private:
  std::uint8_t page_;
};

inline platform::MachineAnswers inMode(std::uint8_t mode) {
  platform::MachineAnswers answers;
  answers.startMode = mode;
  return answers;
}

// The console as start-up leaves it: detected, set up, attached for the end.
struct ConsoleFixture {
  explicit ConsoleFixture(const platform::MachineAnswers& answers = {},
                          std::vector<std::string> environment = {}, bool hercYes = false)
      : host(answers, std::move(environment)) {
    console.detectDisplay(hercYes);
    console.initConsole();
    termination.attachScreen(console);
  }

  void write(std::string_view text) {
    console.writeRun(reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<std::uint16_t>(text.size()));
  }
  // An item written as texts and numbers are: the fit rule, then the run.
  void writeItem(std::string_view text) {
    console.fitLine(static_cast<std::uint16_t>(text.size()));
    write(text);
  }
  // `count` cells from (row, column), following the wrap onto the next rows.
  std::string cellsFrom(int row, int column, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i) {
      cells.push_back(static_cast<char>(host.cellCharacter(row, column)));
      if (++column > host.columns()) {
        column = 1;
        ++row;
      }
    }
    return cells;
  }
  // The cursor where the BIOS holds it and where the console holds it.
  void expectCursor(int row, int column) const {
    EXPECT_EQ(host.cursorRow(), row);
    EXPECT_EQ(host.cursorColumn(), column);
    EXPECT_EQ(console.state().cursorRow, row);
    EXPECT_EQ(console.state().cursorColumn, column);
  }

  ScreenHost host;
  WorkArea work;
  Termination termination{host, work};
  ConsoleOutput console{host};
};

inline std::string bytesOf(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

}  // namespace daycount::testing
