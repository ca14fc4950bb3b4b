// The calls between the web host and the page's script (platform/web/page.html,
// its object `daycountPage`). The page queues the user's input; the host takes
// it and hands the page the grid, the cursor and the messages. Every text
// handed over is UTF-8 and becomes the text of a DOM text node, never markup.
//
// Input, one 32-bit value each, in the order the user gave it:
//   keyInputFlag | scan << 8 | character   a key as the BIOS delivers it (a
//                                          named key, Ctrl or Alt with a key)
//   a Unicode code point, 1 to 10FFFFh     a typed character (a key-down's
//                                          character, text from an input
//                                          method or a paste); a line end in
//                                          text arrives as the Enter key
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace daycount::platform::page {

inline constexpr std::uint32_t keyInputFlag = 0x40000000;

// Moves up to `capacity` queued inputs into `into`; returns how many (0: none queued).
std::size_t takeInput(std::uint32_t* into, std::size_t capacity);
// Suspends the program until the page has input queued; the page meanwhile
// runs its events, timers and drawing.
void waitForInput();
// Lets the page run its events and draw once, then goes on: a long run of
// queued input (a large paste) leaves the page responsive.
void rest();

// The grid's size: the page lays out `rows` lines of `columns` cells.
void setGrid(int columns, int rows);
// Row `row` (from 1) shows `glyphs`, exactly `columns` glyphs.
void setRow(int row, std::string_view glyphs);
// The cursor: shown at (row, column), from 1, or hidden.
void setCursor(bool visible, int row, int column);
// Completed lines of the dialogue for the page's live region, each ended by "\n".
void speak(std::string_view lines);
// Text the program wrote to standard output, or the end of the run.
void showMessage(std::string_view text);
void programEnded(int exitStatus);

// How many columns the window's width shows at the smallest readable text size.
int readableColumns();

// The settings of the page's address that are environment entries, "NAME=value" each.
std::vector<std::string> environment();

}  // namespace daycount::platform::page
