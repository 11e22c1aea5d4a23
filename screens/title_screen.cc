// The title screen: a sample board on the right, the logo, credit and tag lines and the
// operator box on the left; waits for Enter.
#include "screens/title_screen.h"

#include <array>
#include <string_view>

#include "core/text.h"
#include "platform/cp437.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// Drawn between each two numbered rows: 3 blanks and 41 box characters make the 44 columns from 37
// to 80 that every board row takes.
constexpr std::string_view divider = "   ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣";

// Screen rows 1 to 22 of the sample board, written from column 37 to column 80.
constexpr std::array<std::string_view, 22> sample_board = {
    "     A   B   C   D   E   F   G   H   I   J",
    "   ╔═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╗",
    " 1 ║   ║   ║███║   ║   ║   ║   ║   ║   ║   ║",
    divider,
    " 2 ║   ║   ║   ║   ║   ║▒▒▒║   ║███║   ║   ║",
    divider,
    " 3 ║   ║███║   ║   ║   ║▒▒▒║   ║   ║   ║   ║",
    divider,
    " 4 ║   ║   ║   ║   ║   ║▒▒▒║   ║   ║███║   ║",
    divider,
    " 5 ║   ║███║   ║   ║   ║▒▒▒║███║   ║   ║   ║",
    divider,
    " 6 ║   ║   ║   ║███║   ║███║   ║   ║   ║   ║",
    divider,
    " 7 ║   ║   ║   ║   ║   ║███║   ║   ║███║   ║",
    divider,
    " 8 ║   ║███║   ║   ║   ║   ║   ║   ║   ║   ║",
    divider,
    " 9 ║   ║   ║   ║▒▒▒║   ║   ║███║   ║   ║   ║",
    divider,
    "10 ║   ║   ║   ║   ║   ║   ║   ║   ║   ║███║",
    "   ╚═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╝",
};

// One logo row in two colours; 14 and 20 columns together fill columns 1 to 34, clear of the board
// at column 37.
struct LogoLine {
  std::string_view left;   // 14 columns, light cyan
  std::string_view right;  // 20 columns, light blue
};

// "KORVANE" in box-drawing letters, screen rows 4 to 8.
constexpr std::array<LogoLine, 5> logo = {{
    {"  ╥ │ ╓─┐ ╥─┐ ", "╥  ┬ ╓─┐ ╥┐ ┬ ╥─┐   "},
    {"  ║┌┘ ║ │ ║ │ ", "║  │ ║ │ ║│ │ ║     "},
    {"  ╟┤  ║ │ ╟┬┘ ", "║  │ ╟─┤ ║└┐│ ╟─    "},
    {"  ║└┐ ║ │ ║└┐ ", "╙┐┌┘ ║ │ ║ ││ ║     "},
    {"  ╨ │ ╙─┘ ╨ │ ", " └┘  ╨ ┴ ╨ └┘ ╨─┘   "},
}};

constexpr std::string_view credit_line = "  Written by the Korvane Crew";
constexpr std::array<std::string_view, 2> tag_lines = {
    "  Hide Your Fleet. Hunt Theirs.",
    "  Rule The Seas Of This Board!",
};

// The operator box's lines are padded or cut to this width, so the box ends at column 35 and
// column 36 stays a gap before the board.
constexpr std::size_t box_width = 35;
constexpr int board_column = 37;

// Each row gets its own cursor move, so the board stands at column 37 whatever lies to its left;
// only row 1 sets light grey, and the rows after it keep that colour.
void draw_sample_board(CallerTerminal& terminal) {
  for (int row = 1; row <= static_cast<int>(sample_board.size()); ++row) {
    cursor_move(terminal, Row{row}, Column{board_column});
    std::string text = cp437(sample_board[static_cast<std::size_t>(row - 1)]);
    if (row == 1) {
      colour_write(terminal, Colour::light_grey, text);
      write_line(terminal);
    } else {
      write_line(terminal, text);
    }
  }
}

// Drawn after the board, into the left part of its rows: logo on rows 4 to 8, credit on row 9, tag
// lines on rows 11 and 12, with rows 10 and 13 left blank, so the box begins on row 14. The second
// tag line keeps the first one's yellow.
void draw_logo_and_lines(CallerTerminal& terminal) {
  cursor_move(terminal, Row{4}, Column{1});
  for (const LogoLine& line : logo) {
    colour_write(terminal, Colour::light_cyan, cp437(line.left));
    colour_write(terminal, Colour::light_blue, cp437(line.right));
    write_line(terminal);
  }
  colour_write(terminal, Colour::bright_white, credit_line);
  write_line(terminal);
  write_blank_line(terminal);
  colour_write(terminal, Colour::yellow, tag_lines[0]);
  write_line(terminal);
  write_line(terminal, tag_lines[1]);
  write_blank_line(terminal);
}

// Three lines of exactly 35 characters; names too long for the box are cut to fit.
void draw_operator_box(CallerTerminal& terminal) {
  // The colour set here holds for the two lines below as well, so all three box lines are black on
  // cyan.
  colour_write(terminal, Colour::black_on_cyan,
               pad_right(" " + terminal.facts.bbs_name, box_width));
  write_line(terminal);
  write_line(terminal, pad_right(" Please Thank " + terminal.facts.operator_name, box_width));
  write_line(terminal, " For Providing Great Online Games! ");
}

}  // namespace

// The sysop's console is cleared as well as the caller's screen before drawing; the cursor then
// goes to row 23, below the board, where enter_pause waits for Enter.
void show_title_screen(CallerTerminal& terminal) {
  screen_clear(terminal);
  terminal.platform.console().clear();
  draw_sample_board(terminal);
  draw_logo_and_lines(terminal);
  draw_operator_box(terminal);
  cursor_move(terminal, Row{23}, Column{1});
  enter_pause(terminal);
}

}  // namespace korvane
