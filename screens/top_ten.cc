// The top-ten table: ranked from the score file, shown under the logo, written into the
// bulletin files, then the normal exit.
#include "screens/top_ten.h"

#include "core/text.h"
#include "exits/exit_paths.h"
#include "platform/cp437.h"
#include "screens/bulletins.h"
#include "screens/top_ten_art.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr Colour logo_colour = Colour::light_red, name_colour = Colour::bright_white;
constexpr Colour bar_colour = Colour::light_blue;

// 75 shade blocks; the same bar ends the logo on row 7 and the table on row 13.
std::string shade_bar() {
  std::string bar;
  for (int i = 0; i < 75; ++i) bar += cp437(top_ten_art::shade);
  return bar;
}

void draw_logo(CallerTerminal& terminal) {
  for (std::size_t i = 0; i < top_ten_art::banner.size(); ++i) {
    // Rows 2 to 4 carry the logo: 8 blanks + 32 logo columns + 7 blanks = 47, the width of the
    // blank left part of the other rows, so each banner row starts at column 48.
    std::string left = i >= 1 && i <= 3
                           ? std::string(8, ' ') + cp437(top_ten_art::logo_rows[i - 1]) +
                                 std::string(7, ' ')
                           : std::string(47, ' ');
    colour_write(terminal, logo_colour, left);
    colour_write(terminal, name_colour, cp437(top_ten_art::banner[i]));
    write_line(terminal);
  }
  colour_write(terminal, bar_colour, shade_bar());
  write_line(terminal);
}

// One column of the table: a piece per row 8 to 12, each followed by a line end.
void draw_column(CallerTerminal& terminal, int column, Colour colour, int first_place,
                 std::string (*text_of)(const TopTen&, int), const TopTen& table) {
  for (int k = 1; k <= 5; ++k) {
    write_at(terminal, Row{7 + k}, Column{column}, colour, text_of(table, first_place + k - 1));
    write_line(terminal);
  }
}

// Place 10's text is a column wider, so the name drawn later at column 44 covers its trailing
// blank, and the screen shows '10)Venmark'.
std::string place_text(const TopTen&, int place) { return number_text(place) + ") "; }
std::string name_text(const TopTen& table, int place) {
  return table[static_cast<std::size_t>(place - 1)].name;
}
std::string score_text(const TopTen& table, int place) {
  return table[static_cast<std::size_t>(place - 1)].score;
}

// Places 1 to 5 go at columns 1, 5 and 25, and places 6 to 10 at 40, 44 and 64, drawn a column at
// a time.
void draw_table(CallerTerminal& terminal, const TopTen& table) {
  draw_column(terminal, 1, logo_colour, 1, place_text, table);
  draw_column(terminal, 5, name_colour, 1, name_text, table);
  draw_column(terminal, 25, bar_colour, 1, score_text, table);
  draw_column(terminal, 40, logo_colour, 6, place_text, table);
  draw_column(terminal, 44, name_colour, 6, name_text, table);
  draw_column(terminal, 64, bar_colour, 6, score_text, table);
  write_at(terminal, Row{13}, Column{1}, bar_colour, shade_bar());
  write_line(terminal);
}

}  // namespace

TopTen rank_top_ten(const std::vector<ScoreEntry>& records) {
  TopTen table;
  // Ten start entries scoring 10: a record below 10 never enters, and each record placed pushes
  // place 10 off.
  table.fill({"Venmark", "10"});
  for (const ScoreEntry& record : records) {
    for (std::size_t place = 0; place < table.size(); ++place) {
      // Entries stay in non-increasing order, so the first place the record reaches is its slot;
      // with greater-or-equal a later tie goes above, e.g. 10, 50, 50 ranks CAT, BOB, ANN.
      if (record.score >= numeric_value(table[place].score)) {
        for (std::size_t below = table.size() - 1; below > place; --below)
          table[below] = table[below - 1];
        // The score is kept as digit text and read back by numeric_value when later records are
        // compared.
        table[place] = {printable_text(trim(record.name_field)), stored_number_text(record.score)};
        break;
      }
    }
  }
  return table;
}

void show_top_ten(CallerTerminal& terminal) {
  ConsoleModel& console = terminal.platform.console();
  console.set_colour({DosColour::bright_white, DosColour::black});
  colour_write(terminal, name_colour);
  for (int i = 0; i < 2; ++i) {
    screen_clear(terminal);
    console.clear();
  }

  TopTen table = rank_top_ten(read_all_scores(terminal.platform.files()));

  draw_logo(terminal);
  draw_table(terminal, table);
  write_blank_line(terminal);
  enter_pause(terminal);

  // The bulletins are written only after the pause, from the table that was shown; normal_exit
  // does not return.
  write_bulletins(terminal.platform, terminal.facts, terminal.tally, terminal.screen, table);
  normal_exit(terminal);
}

}  // namespace korvane
