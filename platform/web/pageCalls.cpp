/*
 * Carries calls from C++ to the page's script and back: the EM_JS bodies are JavaScript, and the
 * page namespace wraps them in C++ types. Text goes out as a pointer and a byte count and is
 * decoded before the page gets it; input and environment entries come back through memory that the
 * C++ side owns.
 */
#include "platform/web/pageCalls.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, daycountTakeInput, (std::uint32_t* into, int capacity), {
  return daycountPage.takeInput(HEAPU32, into >> 2, capacity);
});
// The await hands control to the browser's event loop, and the C++ call returns only once the
// promise settles; this needs Asyncify support in the link.
EM_ASYNC_JS(void, daycountWaitForInput, (), {
  await daycountPage.waitForInput();
});
EM_ASYNC_JS(void, daycountRest, (), {
  await daycountPage.rest();
});
EM_JS(void, daycountSetGrid, (int columns, int rows), {
  daycountPage.setGrid(columns, rows);
});
// UTF8ToString reads at most `length` bytes but stops early at a zero byte, so the glyphs must
// hold none.
EM_JS(void, daycountSetRow, (int row, const char* glyphs, int length), {
  daycountPage.setRow(row, UTF8ToString(glyphs, length));
});
EM_JS(void, daycountSetCursor, (int visible, int row, int column), {
  daycountPage.setCursor(visible !== 0, row, column);
});
EM_JS(void, daycountSpeak, (const char* lines, int length), {
  daycountPage.speak(UTF8ToString(lines, length));
});
EM_JS(int, daycountReadableColumns, (), {
  return daycountPage.readableColumns();
});
EM_JS(void, daycountShowMessage, (const char* text, int length), {
  daycountPage.showMessage(UTF8ToString(text, length));
});
EM_JS(void, daycountProgramEnded, (int exitStatus), {
  daycountPage.programEnded(exitStatus);
});
// The entries, each ended by a zero byte (the page leaves none inside one).
EM_JS(int, daycountEnvironmentBytes, (), {
  return lengthBytesUTF8(daycountPage.environment().join(String.fromCharCode(0))) + 1;
});
EM_JS(void, daycountEnvironment, (char* into, int capacity), {
  stringToUTF8(daycountPage.environment().join(String.fromCharCode(0)), into, capacity);
});
// clang-format on

namespace daycount::platform::page {

// The script stores through HEAPU32, indexed by the byte address divided by four (address 4096 is
// element 1024), so `into` must be aligned to four bytes.
std::size_t takeInput(std::uint32_t* into, std::size_t capacity) {
  return static_cast<std::size_t>(daycountTakeInput(into, static_cast<int>(capacity)));
}

void waitForInput() { daycountWaitForInput(); }
void rest() { daycountRest(); }

void setGrid(int columns, int rows) { daycountSetGrid(columns, rows); }

void setRow(int row, std::string_view glyphs) {
  daycountSetRow(row, glyphs.data(), static_cast<int>(glyphs.size()));
}

void setCursor(bool visible, int row, int column) { daycountSetCursor(visible, row, column); }

void speak(std::string_view lines) { daycountSpeak(lines.data(), static_cast<int>(lines.size())); }

int readableColumns() { return daycountReadableColumns(); }

void showMessage(std::string_view text) {
  daycountShowMessage(text.data(), static_cast<int>(text.size()));
}

void programEnded(int exitStatus) { daycountProgramEnded(exitStatus); }

std::vector<std::string> environment() {
  const int bytes = daycountEnvironmentBytes();
  // Room for the joined entries and the final zero: "A=1" and "B=2" take 3 + 1 + 3 + 1 = 8 bytes.
  // Nothing awaits between the two calls, so page events cannot change the entries after they are
  // measured.
  std::string all(static_cast<std::size_t>(bytes), '\0');
  daycountEnvironment(all.data(), bytes);
  all.pop_back();  // the zero byte that ends the last entry
  std::vector<std::string> entries;
  // Without this return, no entries at all would come out as one empty entry.
  if (all.empty()) return entries;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = all.find('\0', start);
    // For the last entry `end` is npos, and the oversized count makes substr take all that is
    // left.
    entries.push_back(all.substr(start, end - start));
    if (end == std::string::npos) return entries;
    start = end + 1;
  }
}

}  // namespace daycount::platform::page
