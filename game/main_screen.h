// The top of the game screen's right-hand block: the three-line banner of the game's
// name and the centred BBS name.
#pragma once

#include <array>
#include <string>

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// The banner's three lines as UTF-8, 45 columns each.
const std::array<std::string, 3>& banner_lines();

// The BBS name centred in 45 columns: 22 - length / 2 blanks (halves to even) before
// it, blanks after it. A name longer than 45 characters is cut to its first 45.
std::string bbs_name_line(const std::string& bbs_name);

// Draws rows 1 to 4 at column 35.
void draw_main_banner(CallerTerminal& terminal);

// The game status bar on row 22: shots left, score and the way back to the BBS.
void draw_game_status_bar(CallerTerminal& terminal, const GameState& game);
// Writes the score into the score record, then draws the game status bar.
void save_score_and_show(CallerTerminal& terminal, const GameState& game);

}  // namespace korvane
