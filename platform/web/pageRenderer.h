// The page renderer: keeps the page's screen element showing the PC grid. It
// remembers what the page shows (a copy of each row's cells) so that each
// update hands the page only the rows that changed, each as one text of its
// code page 437 glyphs (codePage437.h; bytes 0, 32 and 255 a blank), and the
// cursor only when it moved, appeared or went. A new grid size (a mode set)
// lays the page out again and draws every row.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screenImage.h"

namespace daycount::platform {

class PageRenderer {
 public:
  void update(const ScreenImage& screen);

 private:
  int gridColumns_ = 0;
  int gridRows_ = 0;
  std::vector<std::uint8_t> shown_;  // the cells the page shows, as the display page holds them
  std::vector<char> glyphs_;         // one row's glyphs, three bytes at most each
  bool cursorVisible_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace daycount::platform
