// A new season: the game's files (player, names and score files and both bulletins) move
// into a dated folder in the door's folder, so the next visit starts an empty game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/visit_facts.h"
#include "platform/door_error.h"
#include "platform/platform.h"

namespace korvane {

// The season folder for a date "MM-DD-YYYY": SEASON-YYYY-MM-DD for the day's first
// season, SEASON-YYYY-MM-DD-2 for its second, and so on.
std::string season_folder_name(const std::string& date, int season_of_the_day);

struct SeasonMove {
  std::string from;
  std::string to;
};
using MoveFile = std::function<void(const std::string& from, const std::string& to)>;

// Makes every move in turn, or none: when one fails, the files already moved go back,
// last first, and the failure is thrown again (naming any file that could not go back).
void move_all_or_none(const std::vector<SeasonMove>& moves, const MoveFile& move);

// Thrown when a door holds a lock on the player, names or score file: nothing was changed.
struct GameInUse : DoorError {
  using DoorError::DoorError;
};

struct NewSeason {
  std::string folder;  // empty when the game had no file to move
  std::vector<SeasonMove> moves;
};

// Starts a new season (the configuration read for the bulletins' paths). The player and
// score files are locked exclusively first, without waiting: while a door holds a lock on
// either, GameInUse. Then the season folder is made and the files that exist are moved
// into it with `move`; if any move fails, everything is put back, the folder removed and
// the failure thrown. When the game has no file yet, nothing is made or moved.
NewSeason start_new_season(Platform& platform, const VisitFacts& facts, const MoveFile& move);

}  // namespace korvane
