// The player file KORVANE.PLR: 255-byte records of name, fleet grid, day key and shots.
// Each operation opens the file, does its reads and writes, and closes it; the file is
// locked meanwhile (shared to read, exclusive to change), so doors on several nodes can
// share it. Every change is made to the records as they are at that moment.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/visit_facts.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace korvane {

inline constexpr const char* player_file_name = "KORVANE.PLR";
inline constexpr int player_record_length = 255;

// The grid string: 225 digits row by row; non-digits decode as water.
std::string encode_grid(const Grid& grid);
Grid decode_grid(std::string_view grid_string);
int hit_count(std::string_view grid_string);
int hit_count(const Grid& grid);
// The shots letter for a number of shots (0 to 190; more is stored as 190), and back.
char shots_letter(long shots);
long shots_of_letter(char letter);
// Whether a record with this stored day key may be taken over on the day `today`.
bool record_is_free(std::string_view stored_day_key, std::string_view today);

int read_player_count(Files& files);
// The caller's record number, or 0: the highest record that the names file gives to the
// caller's whole name, else the highest that nobody owns stored under the caller's cut
// name (a record from before the names file), which is then claimed for the caller.
// facts.player_name becomes the name the record is stored under. A claim that cannot be
// written is noted for the end of the visit.
int find_player(Platform& platform, VisitFacts& facts);

struct Fleet {
  std::string grid_string;
  std::string name_field;  // 20 characters as stored
  int hit_count = 0;
};
Fleet read_fleet(Files& files, int record_number);

// Once per visit: a new day stores today's key and the shots left today; then the shots
// left today are read back from the caller's shots letter.
void daily_refresh(Files& files, const VisitFacts& facts, GameState& game);

struct ListedName {
  std::string name_field;  // as stored, 20 characters (blank past the end)
  bool past_end = false;
};
// Reads up to count records from first_record on, stopping after a read past the end.
std::vector<ListedName> list_names(Files& files, int first_record, int count);

// Stores game.grid as the caller's fleet (own record when the fleet was ruined, else a
// free or appended record) and returns the record number. A new player's fleet is
// stored under the caller's cut name or, when a record holds that for another whole
// name, under a distinct one, which facts.player_name becomes; the names file records
// the caller's whole name for the record. game.player_count takes the count in record 1,
// raised by an append; a 1000th player is refused with DoorError 61 and nothing written.
// append_score (the new fleet's score record) runs while the player file is still held,
// so no door sees the fleet without its score record. When the store or append_score
// fails, the player file is put back as it was and the failure goes on.
// The caller sets game.callers_record and clears game.fleet_ruined.
int store_new_fleet(Files& files, VisitFacts& facts, GameState& game,
                    const std::function<void()>& append_score = {});
// What a target-store step stored, and the target's grid as the file now holds it.
struct TargetStore {
  int misses = 0;
  int hits = 0;
  bool sank = false;  // one of the hits was the fleet's seventeenth
  Grid grid;
};
// Stores the caller's new shots at the selected opponent: the cells that game.grid shows
// shot and game.target_grid_on_file does not. The target's record is read afresh, so a
// shot lands only on a cell still water or ship of a fleet still afloat; the shots of
// other doors stay. When anything is stored, the record's grid and its count field (the
// player count from record 1, left-justified) are written. game.player_count and
// game.target_grid_on_file take what the file holds.
TargetStore store_target_grid(Files& files, GameState& game);
// Stores the caller's shots letter from the shots left today.
void store_shots_left(Files& files, const GameState& game);

// One player's record as stored, for the sysop's list.
struct PlayerRecord {
  int number = 0;
  std::string name_field;   // 20 characters as stored
  std::string grid_string;  // 225 characters as stored
  std::string day_key;      // the day of the last refresh, as stored
  char shots_letter = 'A';
  std::string whole_name;  // the owner's, from the names file; empty when nobody's
};
// Records 1 to the player count that the file holds, read under one shared lock, with
// their owners from the names file. Neither file is created nor changed: a missing
// player file has no players.
std::vector<PlayerRecord> read_players(Files& files);

}  // namespace korvane
