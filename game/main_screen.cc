// The banner and BBS name line above the grid.
#include "game/main_screen.h"

#include "core/text.h"
#include "platform/cp437.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr int block_column = 35;
constexpr std::size_t block_width = 45;

// The letters of KORVANE in box drawing, three rows each.
const char* const letters[][3] = {
    {"┬┌─", "├┴┐", "┴ ┴"},      // K
    {"┌─┐", "│ │", "└─┘"},      // O
    {"┬─┐", "├┬┘", "┴└─"},      // R
    {"┬  ┬", "└┐┌┘", " └┘ "},   // V
    {"┌─┐", "├─┤", "┴ ┴"},      // A
    {"┌┐┌", "│││", "┘└┘"},      // N
    {"┌─┐", "├┤ ", "└─┘"},      // E
};

}  // namespace

const std::array<std::string, 3>& banner_lines() {
  static const std::array<std::string, 3> lines = [] {
    std::array<std::string, 3> built;
    for (int row = 0; row < 3; ++row) {
      std::string line = "     ";
      for (const auto& letter : letters) line += std::string(letter[row]) + "  ";
      built[row] = line + "    ";
    }
    return built;
  }();
  return lines;
}

std::string bbs_name_line(const std::string& bbs_name) {
  std::string name = left(bbs_name, block_width);
  long before = round_half_even(22.0 - static_cast<double>(name.size()) / 2.0);
  if (before < 0) before = 0;
  return pad_right(std::string(static_cast<std::size_t>(before), ' ') + name, block_width);
}

void draw_main_banner(DoorState& door) {
  const auto& lines = banner_lines();
  cursor_move(door, Row{1}, Column{block_column});
  colour_write(door, Colour::black_on_white, cp437(lines[0]));
  write_line(door);
  for (int row = 2; row <= 3; ++row) {
    cursor_move(door, Row{row}, Column{block_column});
    write_line(door, cp437(lines[row - 1]));
  }
  cursor_move(door, Row{4}, Column{block_column});
  colour_write(door, Colour::blue_on_cyan, bbs_name_line(door.facts.bbs_name));
  write_line(door);
}

}  // namespace korvane
