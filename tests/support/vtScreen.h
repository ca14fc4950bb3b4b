// A tiny VT terminal for tests: exactly the sequences the terminal renderer
// may send (cursor position, cursor back, clear, erase to the end of the row
// or of the screen, scroll region, cursor shown or hidden, the cursor's shape,
// CR and LF, UTF-8 characters, and the resets of the terminal's state: ASCII
// in G0 and G0 in use, attributes, insert, origin and wrap modes), with
// xterm's behaviour; anything else, a control code above all, is a test
// failure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace daycount::testing {

class VtScreen {
 public:
  VtScreen(int columns, int rows) { resize(columns, rows); }

  void resize(int columns, int rows) {
    std::vector<char32_t> cells(static_cast<std::size_t>(columns * rows), U' ');
    for (int r = 0; r < std::min(rows, rows_); ++r) {
      for (int c = 0; c < std::min(columns, columns_); ++c) {
        cells[r * columns + c] = at(r + 1, c + 1);
      }
    }
    columns_ = columns;
    rows_ = rows;
    cells_ = std::move(cells);
    top_ = 1;
    bottom_ = rows;
    row_ = std::min(row_, rows);
    column_ = std::min(column_, columns);
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (b == '\n') {
        lineFeed();
        ++i;
      } else if (b == 0x0F) {  // SI: the G0 character set in use
        ++i;
      } else if (b == '\r') {
        wrapPending_ = false;
        column_ = 1;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control code " << int(b) << " sent to the terminal";
        ++i;
      } else {
        i = character(bytes, i);
      }
    }
  }

  char32_t at(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorShown() const { return cursorShown_; }
  bool regionIsWholeScreen() const { return top_ == 1 && bottom_ == rows_; }
  // DECSCUSR's number: 0 the terminal's own shape, 3 a blinking underline.
  int cursorStyle() const { return cursorStyle_; }

  int scrolls = 0;       // scrolls of the region by LF on its bottom row
  int cellsWritten = 0;  // characters written
  int clears = 0;        // CSI 2 J

 private:
  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i + 1 < bytes.size() && bytes[i] == '(' && bytes[i + 1] == 'B') {
      return i + 2;  // ASCII in G0
    }
    if (i < bytes.size() && bytes[i] == 'M') {  // reverse index
      wrapPending_ = false;
      reverseLineFeed();
      return i + 1;
    }
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC without [";
      return i;
    }
    std::string parameters;
    for (++i; i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F; ++i) parameters += bytes[i];
    if (i >= bytes.size()) {
      ADD_FAILURE() << "a sequence cut off";
      return i;
    }
    const char final = bytes[i];
    std::vector<int> numbers;
    if (parameters.empty() || parameters[0] != '?') {
      std::size_t from = 0;
      while (from <= parameters.size() && !parameters.empty()) {
        const std::size_t semicolon = std::min(parameters.find(';', from), parameters.size());
        numbers.push_back(semicolon == from ? 0
                                            : std::stoi(parameters.substr(from, semicolon - from)));
        from = semicolon + 1;
      }
    }
    const auto number = [&](std::size_t k, int fallback) {
      return k < numbers.size() && numbers[k] != 0 ? numbers[k] : fallback;
    };
    wrapPending_ = false;
    if (final == 'H') {
      row_ = std::clamp(number(0, 1), 1, rows_);
      column_ = std::clamp(number(1, 1), 1, columns_);
    } else if (final == 'D') {
      column_ = std::max(1, column_ - number(0, 1));
    } else if (final == 'J' && parameters == "2") {
      std::fill(cells_.begin(), cells_.end(), U' ');
      ++clears;
    } else if (final == 'K' && parameters.empty()) {
      for (int c = column_; c <= columns_; ++c) cell(row_, c) = U' ';
    } else if (final == 'J' && parameters.empty()) {
      for (int c = column_; c <= columns_; ++c) cell(row_, c) = U' ';
      for (int r = row_ + 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c) cell(r, c) = U' ';
      }
    } else if (final == 'q' && parameters.size() == 2 && parameters[1] == ' ') {
      cursorStyle_ = parameters[0] - '0';
    } else if (final == 'r') {
      top_ = number(0, 1);
      bottom_ = number(1, rows_);
      EXPECT_LT(top_, bottom_);
      EXPECT_LE(bottom_, rows_) << "a scroll region beyond the terminal";
      row_ = column_ = 1;
    } else if ((final == 'h' || final == 'l') && parameters == "?25") {
      cursorShown_ = final == 'h';
    } else if ((final == 'm' && parameters.empty()) || (final == 'l' && parameters == "4") ||
               (final == 'l' && parameters == "?6") || (final == 'h' && parameters == "?7")) {
      // the state every draw assumes: nothing to change here
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << parameters << final;
    }
    return i + 1;
  }

  std::size_t character(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes.at(i + k));
      EXPECT_EQ(next & 0xC0, 0x80) << "broken UTF-8";
      c = c << 6 | (next & 0x3F);
    }
    if (wrapPending_) {
      column_ = 1;
      lineFeed();
    }
    cell(row_, column_) = c;
    ++cellsWritten;
    if (column_ == columns_) {
      wrapPending_ = true;
    } else {
      ++column_;
    }
    return i + static_cast<std::size_t>(length);
  }

  void lineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) {
        for (int c = 1; c <= columns_; ++c) cell(r, c) = at(r + 1, c);
      }
      for (int c = 1; c <= columns_; ++c) cell(bottom_, c) = U' ';
      ++scrolls;
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void reverseLineFeed() {
    if (row_ == top_) {
      for (int r = bottom_; r > top_; --r) {
        for (int c = 1; c <= columns_; ++c) cell(r, c) = at(r - 1, c);
      }
      for (int c = 1; c <= columns_; ++c) cell(top_, c) = U' ';
      ++scrolls;
    } else if (row_ > 1) {
      --row_;
    }
  }

  char32_t& cell(int row, int column) { return cells_[(row - 1) * columns_ + column - 1]; }

  int columns_ = 0, rows_ = 0;
  std::vector<char32_t> cells_;
  int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = 1;
  bool wrapPending_ = false;
  bool cursorShown_ = true;
  int cursorStyle_ = 0;
};

}  // namespace daycount::testing
