// The score file KORVANE.SCR: 36-byte records of count, name and score, all
// right-justified. Each operation opens the file, works and closes it; the file is locked
// meanwhile (shared to read, exclusive to change), so doors on several nodes can share it.
#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/visit_facts.h"
#include "platform/files.h"

namespace korvane {

inline constexpr const char* score_file_name = "KORVANE.SCR";
inline constexpr int score_record_length = 36;

// The score record of the player name, by the search rule; 0 when none.
int find_score_record(Files& files, const VisitFacts& facts);
// Appends a record for the player with score 0; game.score_record becomes its number.
// A 1000th record is refused with DoorError 61 and nothing written.
void append_score_record(Files& files, const VisitFacts& facts, GameState& game);
// game.score from the score record.
void read_score(Files& files, GameState& game);
// Writes game.score into the score record (a score above thirteen digits is stored as the
// largest that fits).
void save_score(Files& files, const GameState& game);

struct ScoreEntry {
  std::string name_field;  // as stored (right-justified)
  double score = 0;
};
// Every record in file order. With MissingRecords::refuse a missing file is not created
// and has no records, and the file is opened read-only.
std::vector<ScoreEntry> read_all_scores(Files& files,
                                        MissingRecords missing = MissingRecords::create);
// The record number, counted from 1, that the search for a player name picks among all
// records; 0 when none. The one search: a visit's and the sysop's list's.
int score_record_of(const std::vector<ScoreEntry>& records, const std::string& player_name);

}  // namespace korvane
