// The local console's screen model with the DOS console rules.
#include "platform/console_model.h"

#include <algorithm>
#include <stdexcept>

#include "platform/cp437.h"

namespace korvane {

namespace {
constexpr std::uint8_t form_feed = 12, cursor_left = 29, cursor_right = 28, cursor_up = 30,
                       cursor_down = 31, cursor_home = 11, carriage_return = 13,
                       line_feed = 10, bell = 7;
}  // namespace

// Every cell starts as a blank in light grey on black, the Cell defaults (character 32, foreground
// 7, background 0).
ConsoleModel::ConsoleModel() {
  for (auto& row : cells_) row.fill(Cell{});
}

// Bytes are handled one at a time. Cursor moves and form feed fall through to the shared
// generation bump after the switch, new_line and put bump the counter themselves, and bell skips
// it so an ignored byte is not counted as a change.
void ConsoleModel::print(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case form_feed:
        clear();
        break;
      // Worked through: after 80 glyphs column_ is 81, so left gives min(81, 81) - 1 = 80; at
      // column 1 it gives max(1, 0) = 1, so left never goes back to the row above.
      case cursor_left:
        // From a pending wrap the cursor stands on column 80, so the erase sequence
        // (left, blank, left) after a glyph in the last column erases that glyph.
        column_ = std::max(1, std::min(column_, columns + 1) - 1);
        break;
      // Right stops at column 80 and never wraps; from a pending wrap (81) min(82, 80) also lands
      // on 80, which cancels the wrap.
      case cursor_right:
        column_ = std::min(column_ + 1, columns);
        break;
      // Up and down only clamp and never scroll: up stops at row 1, down at the scroll region's
      // last row.
      case cursor_up:
        row_ = std::max(1, row_ - 1);
        break;
      case cursor_down:
        row_ = std::min(row_ + 1, region_last_);
        break;
      case cursor_home:
        row_ = 1;
        column_ = 1;
        break;
      // Both bytes make a full new line (column 1, one row down), so "\r\n" moves two rows, not
      // one.
      case carriage_return:
      case line_feed:
        new_line();
        continue;  // new_line counts the change
      case bell:
        continue;
      default:
        put(byte);
        continue;
    }
    ++generation_;
  }
}

void ConsoleModel::print_line(std::string_view text) {
  print(text);
  new_line();
}

void ConsoleModel::new_line() {
  column_ = 1;
  line_down();
  ++generation_;
}

void ConsoleModel::put(std::uint8_t character) {
  if (column_ > columns) {  // the wrap left pending by the last column
    column_ = 1;
    line_down();
  }
  // Rows and columns are 1-based and the array 0-based; the wrap above keeps column_ within 1 to
  // 80 here.
  cells_[row_ - 1][column_ - 1] = Cell{character, static_cast<std::uint8_t>(foreground_),
                                       static_cast<std::uint8_t>(background_)};
  // After the 80th column this leaves column_ at 81 without moving down, so filling the
  // bottom-right cell scrolls nothing until another glyph arrives.
  ++column_;
  ++generation_;
}

// row_ is never below region_last_ (move_to and set_scroll_region clamp it), so this either steps
// down or scrolls from the region's last row.
void ConsoleModel::line_down() {
  if (row_ < region_last_)
    ++row_;
  else
    scroll_up();
}

// Row 1 is discarded, rows 2 to region_last_ move up one, and the region's last row is blanked in
// the current colour; rows below the region stay as they are.
void ConsoleModel::scroll_up() {
  for (int r = 1; r < region_last_; ++r) cells_[r - 1] = cells_[r];
  cells_[region_last_ - 1].fill(Cell{' ', static_cast<std::uint8_t>(foreground_),
                                     static_cast<std::uint8_t>(background_)});
  row_ = region_last_;
}

// The masks keep foreground in 0-31, bit 16 being the blink (a blinking light red is held as 28),
// and background in 0-15.
void ConsoleModel::set_colour(ConsoleColour colour) {
  foreground_ = colour.cell_foreground() & 31;
  background_ = colour.cell_background() & 15;
  ++generation_;
}

// Unlike put this never leaves column_ at 81, so it also drops a pending wrap; row 25 with a
// region ending at 23 lands on row 23.
void ConsoleModel::move_to(Row row, Column column) {
  row_ = std::clamp(row.value, 1, region_last_);
  column_ = std::clamp(column.value, 1, columns);
  ++generation_;
}

// Padding goes through put, so the blanks take the current colour. From column 3 to column 10 it
// writes 7 blanks; past the target it makes a new line first, which may scroll.
void ConsoleModel::tab_to(Column column) {
  const int to = std::clamp(column.value, 1, columns);
  if (column_ > to) new_line();
  while (column_ < to) put(' ');
  ++generation_;
}

// A pending wrap is reported as column 80, not 81.
int ConsoleModel::column() const { return std::min(column_, columns); }

void ConsoleModel::show_cursor(bool visible) {
  // Setting the same visibility again counts no change.
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  ++generation_;
}

void ConsoleModel::clear() {
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_),
                   static_cast<std::uint8_t>(background_)};
  // Only the rows of the scroll region are blanked; rows below it keep their text and colours.
  for (int r = 1; r <= region_last_; ++r) cells_[r - 1].fill(blank);
  row_ = 1;
  column_ = 1;
  ++generation_;
}

void ConsoleModel::set_scroll_region(Row last_row) {
  // Any last row is clamped to 1 to 25.
  region_last_ = std::clamp(last_row.value, 1, rows);
  // The cursor never stands below the region it scrolls in.
  row_ = std::min(row_, region_last_);
  ++generation_;
}

const ConsoleModel::Cell& ConsoleModel::cell(Row row, Column column) const {
  // The check is against the whole screen, not the scroll region, so rows below the region can be
  // read.
  if (row.value < 1 || row.value > rows || column.value < 1 || column.value > columns)
    throw std::out_of_range("console cell " + std::to_string(row.value) + "," +
                            std::to_string(column.value));
  return cells_[row.value - 1][column.value - 1];
}

std::string ConsoleModel::row_text(Row row) const {
  std::string text;
  text.reserve(columns);
  // Always 80 bytes, trailing blanks included.
  for (int c = 1; c <= columns; ++c) text += static_cast<char>(cell(row, Column{c}).character);
  return text;
}

std::string ConsoleModel::row_utf8(Row row) const { return cp437_to_utf8(row_text(row)); }

std::vector<std::string> ConsoleModel::screen_utf8() const {
  std::vector<std::string> screen;
  for (int r = 1; r <= rows; ++r) screen.push_back(row_utf8(Row{r}));
  return screen;
}

}  // namespace korvane
