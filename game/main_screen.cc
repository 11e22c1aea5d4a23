// The banner and BBS name line above the grid.
#include "game/main_screen.h"

#include "core/text.h"
#include "platform/cp437.h"
#include "store/score_file.h"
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

// Built once: five blanks, then each letter's row plus two blanks, then four blanks. The letters
// take 22 columns (V is 4 wide, the rest 3), so 5 + 22 + 14 + 4 = 45.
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
  // A 13-character name gives 22 - 6.5 = 15.5, which rounds half to even as 16 blanks; an
  // 11-character name gives 16.5, which also becomes 16.
  long before = round_half_even(22.0 - static_cast<double>(name.size()) / 2.0);
  if (before < 0) before = 0;
  // Padding fills the rest of the line out to 45 columns.
  return pad_right(std::string(static_cast<std::size_t>(before), ' ') + name, block_width);
}

void draw_main_banner(CallerTerminal& terminal) {
  const auto& lines = banner_lines();
  cursor_move(terminal, Row{1}, Column{block_column});
  // Only the first line sets a colour; rows 2 and 3 keep this black on white.
  colour_write(terminal, Colour::black_on_white, cp437(lines[0]));
  write_line(terminal);
  for (int row = 2; row <= 3; ++row) {
    cursor_move(terminal, Row{row}, Column{block_column});
    write_line(terminal, cp437(lines[row - 1]));
  }
  cursor_move(terminal, Row{4}, Column{block_column});
  colour_write(terminal, Colour::blue_on_cyan, bbs_name_line(terminal.facts.bbs_name));
  write_line(terminal);
}

void draw_game_status_bar(CallerTerminal& terminal, const GameState& game) {
  constexpr Colour bar_colour = Colour::black_on_red;
  // The 79 blanks paint the bar red first, so the pieces written afterwards at columns 60, 35 and
  // 5 sit on red and cover the earlier values; column 80 is left as it was.
  write_at(terminal, Row{22}, Column{1}, bar_colour, std::string(79, ' '));
  write_at(terminal, Row{22}, Column{60}, bar_colour, "[!] RETURN TO BBS");
  write_at(terminal, Row{22}, Column{35}, bar_colour, "SCORE:" + number_text(game.score));
  write_at(terminal, Row{22}, Column{5}, bar_colour,
           "SHOTS LEFT: " + number_text(static_cast<double>(game.shots_left_today)));
}

void save_score_and_show(CallerTerminal& terminal, const GameState& game) {
  // The score is saved before the bar shows it.
  save_score(terminal.platform.files(), game);
  draw_game_status_bar(terminal, game);
}

}  // namespace korvane
