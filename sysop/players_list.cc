// The players at a glance: the player file's fleets with scores, shots and hits, then the
// top ten, as plain text for the sysop's terminal.
#include "sysop/players_list.h"

#include <algorithm>

#include "core/text.h"
#include "platform/cp437.h"
#include "screens/top_ten.h"
#include "store/player_file.h"
#include "store/record.h"
#include "store/score_file.h"

namespace korvane {

namespace {

// A name from the game files, safe to print, padded to its column and in UTF-8.
std::string shown(std::string_view stored, std::size_t width) {
  return cp437_to_utf8(pad_right(printable_text(stored), width));
}

// The day key MMDDYY as MM-DD-YY; "never" for a blank one.
std::string day_text(const std::string& day_key) {
  const std::string key = trim(day_key);
  if (key.empty()) return "never";
  if (key.size() != 6) return printable_text(key);
  return key.substr(0, 2) + "-" + key.substr(2, 2) + "-" + key.substr(4, 2);
}

// The shots the player may fire today: as stored when the player has visited today,
// else what the next visit's daily refresh stores.
long shots_today(const VisitFacts& facts, const GameState& game, const PlayerRecord& player) {
  if (player.day_key == facts.day_key) return shots_of_letter(player.shots_letter);
  return shots_of_letter(shots_letter(game.shots_left_today));
}

std::string score_text_of(const std::vector<ScoreEntry>& scores, const PlayerRecord& player) {
  const int record = score_record_of(scores, trim(player.name_field));
  if (record == 0) return "-";
  return stored_number_text(scores[static_cast<std::size_t>(record - 1)].score);
}

// The owner's whole name as the drop file gave it; "?" for a record nobody has claimed.
std::string whole_name_text(const PlayerRecord& player) {
  return player.whole_name.empty() ? "?" : cp437_to_utf8(printable_text(player.whole_name));
}

std::string player_line(const VisitFacts& facts, const GameState& game,
                        const std::vector<ScoreEntry>& scores, const PlayerRecord& player) {
  const int hits = hit_count(player.grid_string);
  return pad_left(std::to_string(player.number), 4) + "  " + shown(trim(player.name_field), 20) +
         pad_left(score_text_of(scores, player), 14) +
         pad_left(std::to_string(shots_today(facts, game, player)), 7) +
         pad_left(std::to_string(hits), 6) + "  " +
         (hits >= Grid::fleet_cells ? "ruined" : "afloat") + "  " +
         pad_right(day_text(player.day_key), 9) + "  " + whole_name_text(player) + "\n";
}

std::string top_ten_lines(const TopTen& table) {
  std::string text;
  for (std::size_t place = 0; place < table.size(); ++place)
    text += pad_left(std::to_string(place + 1), 4) + ") " + shown(table[place].name, 20) +
            pad_left(table[place].score, 14) + "\n";
  return text;
}

// How full a game file is; near the limit, what to do before new players are refused.
std::string fullness_line(const std::string& file, std::size_t records) {
  const long count = static_cast<long>(records);
  return file + ": " + records_in_use_text(count) +
         (count >= nearly_full_records ? ", nearly full: start a new season (korvane --new-season)"
                                       : "") +
         "\n";
}

}  // namespace

std::string players_list(Files& files, const VisitFacts& facts, const GameState& game) {
  const std::vector<PlayerRecord> players = read_players(files);
  const std::vector<ScoreEntry> scores = read_all_scores(files, MissingRecords::refuse);

  std::string text = "Players in " + std::string(player_file_name) + ": " +
                     std::to_string(players.size()) + "\n";
  if (!players.empty()) {
    text += pad_left("No.", 4) + "  " + pad_right("Name", 20) + pad_left("Score", 14) +
            pad_left("Shots", 7) + pad_left("Hits", 6) + "  Fleet   Refreshed  Caller\n";
    for (const PlayerRecord& player : players) text += player_line(facts, game, scores, player);
  }
  text += "\nTop ten (" + std::string(score_file_name) + "):\n";
  return text + top_ten_lines(rank_top_ten(scores)) + "\n" +
         fullness_line("Player file", players.size()) + fullness_line("Score file", scores.size());
}

}  // namespace korvane
