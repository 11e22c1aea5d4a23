// The opponent selection screen: keypad picture, paged name list, marker and keys.
#include "game/opponents.h"

#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "game/grid_display.h"
#include "platform/cp437.h"
#include "screens/top_ten.h"
#include "store/player_file.h"
#include "terminal/colour.h"
#include "terminal/key_poll.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// Draws the opponent list screen and runs its key loop until a fleet is chosen. choose_opponent
// draws the title, the keypad picture and the key legend, then gives a SelectionScreen page 1.
// Each polled key goes to handle, which moves the light red marker within the page, turns pages or
// chooses. The marker holds a record number, and row_of maps it to a screen row, so the list and
// the marker share the page arithmetic below. Choosing the caller's own entry after an opponent
// sets restart, and the outer loop then redraws everything and starts a fresh screen.
constexpr int page_size = 15;
constexpr int marker_column = 3;

// Page 1 starts at record 1 and page 2 at record 16.
int first_record_of(int page) { return page_size * (page - 1) + 1; }
// The page's first record sits on row 4. So record 16 on page 2 is on row 4, and record 15 on page
// 1 is on row 18.
int row_of(int record, int page) { return 3 + record - first_record_of(page) + 1; }

// One row of the selection keypad picture: segments in a colour, or (as_before) text
// through the writer in the colour then current.
struct Segment {
  std::optional<Colour> colour;
  std::string text;
};
// An empty colour keeps a row's text back so that write_line writes it last, with no colour
// change.
constexpr std::optional<Colour> as_before;

void draw_selection_keypad(CallerTerminal& terminal) {
  constexpr Colour frame = Colour::brown, digit = Colour::light_grey, centre = Colour::yellow;
  static const std::vector<std::vector<Segment>> picture{
      {{frame, "   \x18"}},
      {{as_before, cp437("  ┌┴┐")}},
      {{frame, cp437("  │")}, {digit, "8"}, {frame, cp437("│")}},
      {{as_before, cp437(" ┌┘ └┐")}},
      {{frame, cp437("┌┘")}, {centre, cp437("┌─┐")}, {frame, cp437("└┐")}},
      {{frame, cp437("│")}, {centre, cp437("┌┘ └┐")}, {frame, cp437("│")}},
      {{frame, cp437("│")}, {centre, cp437("│ ")}, {digit, "5 "}, {centre, cp437("│")},
       {frame, cp437("│")}},
      {{frame, cp437("│")}, {centre, cp437("└┐ ┌┘")}, {frame, cp437("│")}},
      {{frame, cp437("└┐")}, {centre, cp437("└─┘")}, {frame, cp437("┌┘")}},
      {{as_before, cp437(" └┐ ┌┘")}},
      {{frame, cp437("  │")}, {digit, "2"}, {frame, cp437("│")}},
      {{as_before, cp437("  └┬┘")}},
      {{as_before, "   \x19"}},
  };
  int row = 6;
  for (const auto& segments : picture) {
    cursor_move(terminal, Row{row++}, Column{26});
    std::string_view line_end_text;
    for (const Segment& segment : segments) {
      // Only the last uncoloured segment of a row is kept, and it is written after all the
      // coloured ones. In the picture such a segment is always its row's only one, and every row
      // before it ends in the frame colour, so it comes out in frame colour.
      if (!segment.colour)
        line_end_text = segment.text;
      else
        colour_write(terminal, *segment.colour, segment.text);
    }
    // A row with no uncoloured segment still ends its line here, with empty text.
    write_line(terminal, line_end_text);
  }
}

void draw_selection_screen(CallerTerminal& terminal) {
  write_at(terminal, Row{2}, Column{3}, Colour::black_on_red, "   CHOOSE AN OPPONENT:    ");
  draw_selection_keypad(terminal);
  cursor_move(terminal, Row{20}, Column{1});
  colour_write(terminal, Colour::light_cyan, "[8]");
  colour_write(terminal, Colour::light_magenta, "=UP   ");
  colour_write(terminal, Colour::light_cyan, "[2]");
  colour_write(terminal, Colour::light_magenta, "=DOWN  ");
  colour_write(terminal, Colour::light_cyan, "[5]");
  colour_write(terminal, Colour::light_magenta, "=SELECT");
  write_line(terminal);
}

class SelectionScreen {
 public:
  SelectionScreen(CallerTerminal& terminal, GameState& game) : terminal_(terminal), game_(game) {}

  void show_page(int page) {
    page_ = page;
    // Players who arrived on other nodes during this visit are listed too.
    game_.player_count = read_player_count(terminal_.platform.files());
    // The legend depends on the count just read, so it is drawn after the count.
    draw_page_legend();
    std::vector<ListedName> names =
        list_names(terminal_.platform.files(), first_record_of(page_), page_size);
    int row = 4;
    // The two spaces put each name at column 5 and leave column 3 for the marker. A short page,
    // such as the second of 16 players, lists only its one name.
    for (const ListedName& name : names)
      write_at(terminal_, Row{row++}, Column{marker_column}, Colour::bright_white,
               "  " + printable_text(name.name_field));
    // Every shown page starts with the marker on its first record.
    marker_ = first_record_of(page_);
    draw_marker();
  }

  // Handles one key; returns the choice when the caller chose a fleet to fire at.
  std::optional<OpponentChoice> handle(const std::string& key) {
    // This test stands outside the chain below. After the top ten, "!" matches none of the chain's
    // keys, so the call returns empty.
    if (key == "!") show_top_ten(terminal_);
    // Down stops at the last player and at the page's last record. With 7 players the marker stays
    // on record 7 (row 10), and with 16 on page 1 it stays on 15 (row 18). Up stops at the page's
    // first record. Next needs a record after this page, so 16 players turn from page 1 but 15 do
    // not.
    if (key == "2" && marker_ < game_.player_count && marker_ < page_size * page_)
      move_marker(+1);
    else if (key == "8" && marker_ > first_record_of(page_))
      move_marker(-1);
    else if (key == "N" && page_size * page_ + 1 <= game_.player_count)
      turn_to(page_ + 1);
    else if (key == "P" && page_ >= 2)
      turn_to(page_ - 1);
    else if (key == "5")
      return choose();
    return std::nullopt;
  }

  // Set when the own fleet was brought back and the screen must start again.
  bool restart = false;

 private:
  void draw_page_legend() {
    // Row 19 is blanked first so that a hint left from the previous page does not stay.
    write_at(terminal_, Row{19}, Column{1}, Colour::bright_white, std::string(33, ' '));
    cursor_move(terminal_, Row{19}, Column{1});
    // This is the same test as the N key in handle: 15 × page < count.
    if (page_size * page_ < game_.player_count) {
      colour_write(terminal_, Colour::yellow, "[N]");
      colour_write(terminal_, Colour::light_green, "ext Page  ");
    }
    if (page_ > 1) {
      colour_write(terminal_, Colour::yellow, "[P]");
      colour_write(terminal_, Colour::light_green, "revious Page");
    }
    write_line(terminal_);
  }

  void draw_marker() {
    write_at(terminal_, Row{row_of(marker_, page_)}, Column{marker_column}, Colour::light_red,
             cp437("Φ"));
  }
  void erase_marker() {
    write_at(terminal_, Row{row_of(marker_, page_)}, Column{marker_column}, Colour::bright_white,
             " ");
  }

  void move_marker(int by) {
    // Erasing first uses the old record's row, and drawing after the change uses the new one.
    erase_marker();
    marker_ += by;
    draw_marker();
  }

  void turn_to(int page) {
    // Columns 1 to 25 of rows 4 to 19 are blanked so that names from a fuller page do not remain
    // beside a shorter one.
    for (int row = 4; row <= 19; ++row)
      write_at(terminal_, Row{row}, Column{1}, Colour::bright_white, std::string(25, ' '));
    show_page(page);
  }

  std::optional<OpponentChoice> choose() {
    // The caller's own entry does nothing until an opponent has been selected. After that it
    // brings back the own fleet, and through restart it ends this screen's key loop.
    if (marker_ == game_.callers_record) {
      if (game_.selected_opponent == 0) return std::nullopt;
      draw_frame(terminal_);
      show_own_fleet(terminal_, game_);
      restart = true;
      return std::nullopt;
    }
    // The opponent already selected is returned with newly_chosen false, so the frame is not
    // redrawn.
    if (marker_ == game_.selected_opponent) return OpponentChoice{marker_, false};
    draw_frame(terminal_);
    return OpponentChoice{marker_, true};
  }

  CallerTerminal& terminal_;
  GameState& game_;
  int page_ = 1;
  int marker_ = 1;
};

}  // namespace

OpponentChoice choose_opponent(CallerTerminal& terminal, GameState& game) {
  // Each pass builds a new SelectionScreen, so a restart returns to page 1 with the marker on
  // record 1.
  for (;;) {
    draw_selection_screen(terminal);
    SelectionScreen screen(terminal, game);
    screen.show_page(1);
    while (!screen.restart) {
      // An empty result keeps the polling going, and a choice ends the function.
      if (std::optional<OpponentChoice> choice = screen.handle(next_polled_key(terminal)))
        return *choice;
    }
  }
}

}  // namespace korvane
