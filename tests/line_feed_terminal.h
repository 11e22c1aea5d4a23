// A small terminal emulator of the xterm kind, for end-to-end tests of what a caller's
// terminal shows: 80x25 cells of UTF-8 characters, carriage return, backspace, a form
// feed taken for a line feed (as xterm, PuTTY and their kind take it), scrolling at the
// bottom, and the CSI sequences that place the cursor and erase (H, f, J, K). Other
// escape sequences (colours among them) change nothing that it shows.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testing {

class LineFeedTerminal {
 public:
  static constexpr int rows = 25, columns = 80;

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = control_sequence(bytes, i + 2);
      } else if (c == '\x1b') {
        ++i;  // a two-byte escape: nothing shown
      } else if (c == '\r') {
        column_ = 0;
      } else if (c == '\n' || c == '\v' || c == '\f') {
        line_feed();
      } else if (c == '\b') {
        if (column_ > 0) --column_;
      } else if ((byte & 0xC0) == 0x80) {
        if (last_ != nullptr) *last_ += c;  // the rest of a UTF-8 character
      } else if (byte >= 32 && byte != 127) {
        put(c);
      }
    }
  }

  // Row r (1 to 25) as text, trailing blanks included.
  std::string row(int r) const {
    std::string text;
    for (const std::string& cell : screen_[r - 1]) text += cell;
    return text;
  }
  std::string all_rows() const {
    std::string text;
    for (int r = 1; r <= rows; ++r) text += row(r) + "\n";
    return text;
  }

 private:
  using Row = std::vector<std::string>;

  void put(char c) {
    if (column_ >= columns) {  // the pending wrap of the last column
      column_ = 0;
      line_feed();
    }
    last_ = &screen_[row_][column_];
    *last_ = std::string(1, c);
    ++column_;
  }

  void line_feed() {
    last_ = nullptr;
    if (row_ + 1 < rows) {
      ++row_;
      return;
    }
    screen_.erase(screen_.begin());
    screen_.emplace_back(columns, " ");
  }

  // ESC [ parameters final; returns the index of the final byte.
  std::size_t control_sequence(std::string_view bytes, std::size_t at) {
    std::vector<int> numbers{0};
    for (; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
      } else if (c == ';') {
        numbers.push_back(0);
      } else if (c >= '@' && c <= '~') {
        act(c, numbers);
        return at;
      }
    }
    return at;
  }

  void act(char final_byte, const std::vector<int>& numbers) {
    last_ = nullptr;
    const auto number = [&](std::size_t i) {
      return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1;
    };
    if (final_byte == 'H' || final_byte == 'f') {
      row_ = std::min(number(0), rows) - 1;
      column_ = std::min(number(1), columns) - 1;
    } else if (final_byte == 'J') {
      erase(numbers[0] == 0 ? row_ : 0, numbers[0] == 0 ? column_ : 0, numbers[0] == 1);
    } else if (final_byte == 'K') {
      const int from = numbers[0] == 0 ? column_ : 0;
      const int to = numbers[0] == 1 ? column_ + 1 : columns;
      for (int c = from; c < to && c < columns; ++c) screen_[row_][c] = " ";
    }
  }

  // Erases from (row, column) to the end of the screen, or from its start to the cursor.
  void erase(int from_row, int from_column, bool up_to_cursor) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const bool after = r > from_row || (r == from_row && c >= from_column);
        const bool before = r < row_ || (r == row_ && c <= column_);
        if (up_to_cursor ? before : after) screen_[r][c] = " ";
      }
  }

  std::vector<Row> screen_ = std::vector<Row>(rows, Row(columns, " "));
  int row_ = 0, column_ = 0;
  std::string* last_ = nullptr;
};

}  // namespace korvane::testing
