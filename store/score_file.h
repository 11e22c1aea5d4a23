// The score file KORVANE.SCR: 36-byte records of count, name and score, all
// right-justified. Each operation opens the file, works and closes it; the file is locked
// meanwhile (shared to read, exclusive to change), so doors on several nodes can share it.
#pragma once

#include <string>
#include <vector>

#include "startup/door_state.h"

namespace korvane {

inline constexpr const char* score_file_name = "KORVANE.SCR";

// The score record of the player name, by the search rule; 0 when none.
int find_score_record(DoorState& door);
// Appends a record for the player with score 0; door.score_record becomes its number.
// A 1000th record is refused with DoorError 61 and nothing written.
void append_score_record(DoorState& door);
// door.score from the score record.
void read_score(DoorState& door);
// Writes door.score into the score record (a score above thirteen digits is stored as
// the largest that fits), then draws the game status bar on row 22.
void save_score(DoorState& door);

struct ScoreEntry {
  std::string name_field;  // as stored (right-justified)
  double score = 0;
};
// Every record in file order.
std::vector<ScoreEntry> read_all_scores(DoorState& door);

}  // namespace korvane
