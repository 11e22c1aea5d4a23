// The top-ten table: ranked from the score file, shown under the logo, written into the
// plain and ANSI bulletin files; then the normal exit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/score_file.h"
#include "terminal/caller_terminal.h"

namespace korvane {

struct TopTenEntry {
  std::string name;   // trimmed name text, control bytes shown as '_'
  std::string score;  // digits
};
using TopTen = std::array<TopTenEntry, 10>;

// Ranks the records by the greater-or-equal rule over ten start entries.
TopTen rank_top_ten(const std::vector<ScoreEntry>& records);

// Shows the table, writes the bulletins and ends the visit.
[[noreturn]] void show_top_ten(CallerTerminal& terminal);

}  // namespace korvane
