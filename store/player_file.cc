// The player file: one 255-byte record per fleet; record 1 also carries the player count.
#include "store/player_file.h"

#include <algorithm>
#include <optional>

#include "core/text.h"
#include "store/name_file.h"
#include "store/record.h"
#include "store/record_file.h"

namespace korvane {

namespace {

constexpr int record_length = player_record_length;
constexpr RecordField count_field = record_count_field;
constexpr RecordField name_field{3, 20};
constexpr RecordField grid_field{23, 225};
constexpr RecordField day_key_field{248, 6};
constexpr RecordField shots_field{254, 1};

// The count field has three digits.
constexpr int most_players = 999;
// The shots letter runs from 'A' (code 65) to code 255.
constexpr long most_shots = 255 - 65;

int count_in(const std::string& record) {
  return static_cast<int>(numeric_value(trim(field_text(record, count_field))));
}

// Names compare as they are shown: a record written with control bytes (by an older
// version, by hand) still belongs to the caller whose name start-up cleaned.
std::string compared_name(const std::string& record) {
  return printable_text(upper_case(trim(field_text(record, name_field))));
}

// The caller's name cut to the name field, as names compare.
std::string cut_name_of(const VisitFacts& facts) { return trim(upper_case(facts.player_name)); }

// The new fleet's fields: name, grid and shots letter; count and day key stay.
void put_fleet(const VisitFacts& facts, const GameState& game, std::string& record) {
  put_left(record, name_field, upper_case(facts.player_name));
  put_left(record, grid_field, encode_grid(game.grid));
  put_left(record, shots_field, std::string(1, shots_letter(game.shots_left_today)));
}

RecordFile player_file(Files& files, RecordLock lock) {
  return RecordFile(files, player_file_name, record_length, lock);
}

// Opened only while the player file is held; created by a step that writes it.
RecordFile name_file(Files& files, RecordLock lock) {
  return RecordFile(files, name_file_name, name_record_length, lock);
}

// For a step that only reads: the names file under a shared lock, when there is one.
void open_existing_name_file(Files& files, std::optional<RecordFile>& names) {
  if (files.status(name_file_name).exists)
    names.emplace(files, name_file_name, name_record_length, RecordLock::shared,
                  MissingRecords::refuse);
}

// Records 1 to count of the player file with the names file's entries.
NamedRecords read_named_records(RecordFile& players, RecordFile* names, int count) {
  NamedRecords records;
  for (int n = 1; n <= count; ++n) {
    players.read(n);
    if (players.past_end()) break;
    records.stored_names.push_back(compared_name(players.buffer()));
  }
  for (int n = 1; names; ++n) {
    names->read(n);
    if (names->past_end()) break;
    records.entries.push_back(name_entry_of(names->buffer()));
  }
  return records;
}

// Writes record n of the names file; records missing before it are written blank (nobody's).
void write_name_entry(RecordFile& names, std::size_t entries_present, int record_number,
                      const NameEntry& entry) {
  for (auto n = static_cast<int>(entries_present) + 1; n < record_number; ++n) {
    names.buffer() = name_record({});
    names.write(n);
  }
  names.buffer() = name_record(entry);
  names.write(record_number);
}

// The caller's record found again and claimed, under the exclusive locks a claim needs.
// A claim that cannot be written (a full disk) leaves the record unclaimed, as it was,
// for this visit to play and a later one to claim: the sysop is told.
FoundPlayer claim_player(Platform& platform, const VisitFacts& facts) {
  RecordFile file = player_file(platform.files(), RecordLock::exclusive);
  file.read(1);
  RecordFile names = name_file(platform.files(), RecordLock::exclusive);
  const NamedRecords records = read_named_records(file, &names, count_in(file.buffer()));
  const FoundPlayer found = find_owner(records, whole_name(facts), cut_name_of(facts));
  try {
    if (found.claim)
      write_name_entry(names, records.entries.size(), found.record_number,
                       {found.stored_name, whole_name(facts)});
  } catch (const DoorError& failure) {
    if (failure.number != error_number::disk_full) throw;
    platform.note_at_end("player record " + std::to_string(found.record_number) +
                         " was not claimed for " + whole_name(facts) + " in " + name_file_name +
                         ": " + failure.what());
  }
  names.close();
  file.close();
  return found;
}

// The first record that is free, or the one past the last record.
int free_record_candidate(RecordFile& file, const std::string& today) {
  for (int n = 1;; ++n) {
    file.read(n);
    if (file.past_end() || record_is_free(field_text(file.buffer(), day_key_field), today))
      return n;
  }
}

// Appends the fleet as the record after the last, built from record 1 (so it carries
// record 1's day key) with the new player count. The new record is written before record
// 1's count, so a door killed between the two leaves a count that never exceeds the
// records present; a write that fails is undone by the caller.
int append_fleet(const VisitFacts& facts, GameState& game, RecordFile& file) {
  int record_number = game.player_count + 1;
  file.read(1);
  put_right(file.buffer(), count_field, stored_number_text(record_number));
  std::string first_record = file.buffer();
  put_fleet(facts, game, file.buffer());
  file.write(record_number);
  if (record_number != 1) {
    file.buffer() = first_record;
    file.write(1);
  }
  game.player_count = record_number;
  return record_number;
}

// Writes the new fleet into the caller's own record (a ruined fleet), a free record or
// one appended, and returns its number. A new player's name is chosen here, under the
// locks, so two doors signing up names cut alike at once get two names. The names
// file's entry is written before the fleet: a door killed between the two leaves an
// entry that names no record, never a fleet without its entry. A 1000th player cannot
// be counted in three digits: it is refused before anything is written.
int store_fleet_record(VisitFacts& facts, GameState& game, RecordFile& file, RecordFile& names) {
  int record_number = game.callers_record;
  bool append = false;
  if (!game.fleet_ruined) {
    int candidate = free_record_candidate(file, facts.day_key);
    file.read(1);
    game.player_count = count_in(file.buffer());
    append = candidate < 1 || candidate > game.player_count;
    record_number = append ? game.player_count + 1 : candidate;
    if (record_number > most_players) throw DoorError(error_number::disk_full, "player file full");
  } else {
    file.read(1);
  }
  const NamedRecords records = read_named_records(file, &names, count_in(file.buffer()));
  const std::string whole = whole_name(facts);  // before the player name may change
  if (!game.fleet_ruined)
    facts.player_name = name_for_new_player(records, whole, cut_name_of(facts));
  write_name_entry(names, records.entries.size(), record_number, {cut_name_of(facts), whole});
  if (append) return append_fleet(facts, game, file);
  file.read(record_number);
  put_fleet(facts, game, file.buffer());
  file.write(record_number);
  return record_number;
}

// Puts the caller's new shots (cells that game.grid shows shot and the grid last read or
// stored does not) into the target's grid as the file holds it now. A cell another door
// has shot meanwhile, or any cell of a fleet destroyed meanwhile, stays as it is.
void merge_new_shots(const GameState& game, TargetStore& stored) {
  int hits = hit_count(stored.grid);
  for (std::size_t i = 0; i < stored.grid.cells.size(); ++i) {
    Cell shot = game.grid.cells[i];
    if ((shot != Cell::miss && shot != Cell::hit) || shot == game.target_grid_on_file.cells[i])
      continue;
    Cell& cell = stored.grid.cells[i];
    if ((cell != Cell::water && cell != Cell::ship) || hits >= Grid::fleet_cells) continue;
    if (cell == Cell::ship) {
      cell = Cell::hit;
      ++stored.hits;
      stored.sank = ++hits >= Grid::fleet_cells;
    } else {
      cell = Cell::miss;
      ++stored.misses;
    }
  }
}

}  // namespace

std::string encode_grid(const Grid& grid) {
  std::string text;
  text.reserve(Grid::size * Grid::size);
  for (Cell cell : grid.cells) {
    const int digit = static_cast<int>(cell);
    text += digit <= 9 ? static_cast<char>('0' + digit) : '0';
  }
  return text;
}

Grid decode_grid(std::string_view grid_string) {
  Grid grid;
  for (std::size_t i = 0; i < grid.cells.size() && i < grid_string.size(); ++i) {
    char c = grid_string[i];
    grid.cells[i] = (c >= '0' && c <= '9') ? static_cast<Cell>(c - '0') : Cell::water;
  }
  return grid;
}

int hit_count(std::string_view grid_string) {
  const char hit = static_cast<char>('0' + static_cast<int>(Cell::hit));  // as stored
  return static_cast<int>(std::count(grid_string.begin(), grid_string.end(), hit));
}

int hit_count(const Grid& grid) {
  return static_cast<int>(std::count(grid.cells.begin(), grid.cells.end(), Cell::hit));
}

// Shots beyond what the letter can hold are stored as the most it can hold.
char shots_letter(long shots) {
  return static_cast<char>(65 + std::clamp(shots, 0L, most_shots));
}

// A letter below 'A' (a blank field) counts as no shots left rather than a negative count.
long shots_of_letter(char letter) {
  return std::max(0L, static_cast<long>(static_cast<unsigned char>(letter)) - 65);
}

bool record_is_free(std::string_view stored_day_key, std::string_view today) {
  return numeric_value(stored_day_key) + 10000 <= numeric_value(today);
}

int read_player_count(Files& files) {
  RecordFile file = player_file(files, RecordLock::shared);
  file.read(1);
  int count = count_in(file.buffer());
  file.close();
  return count;
}

int find_player(Platform& platform, VisitFacts& facts) {
  FoundPlayer found;
  {
    RecordFile file = player_file(platform.files(), RecordLock::shared);
    file.read(1);
    std::optional<RecordFile> names;
    open_existing_name_file(platform.files(), names);
    found = find_owner(read_named_records(file, names ? &*names : nullptr, count_in(file.buffer())),
                       whole_name(facts), cut_name_of(facts));
    if (names) names->close();
    file.close();
  }
  if (found.claim) found = claim_player(platform, facts);
  if (found.record_number != 0) facts.player_name = found.stored_name;
  return found.record_number;
}

Fleet read_fleet(Files& files, int record_number) {
  RecordFile file = player_file(files, RecordLock::shared);
  file.read(record_number);
  Fleet fleet;
  fleet.grid_string = field_text(file.buffer(), grid_field);
  fleet.name_field = field_text(file.buffer(), name_field);
  fleet.hit_count = hit_count(fleet.grid_string);
  file.close();
  return fleet;
}

void daily_refresh(Files& files, const VisitFacts& facts, GameState& game) {
  RecordFile file = player_file(files, RecordLock::exclusive);
  file.read(game.callers_record);
  if (field_text(file.buffer(), day_key_field) != facts.day_key) {
    put_left(file.buffer(), day_key_field, facts.day_key);
    put_left(file.buffer(), shots_field, std::string(1, shots_letter(game.shots_left_today)));
    file.write(game.callers_record);
  }
  file.read(game.callers_record);
  game.shots_left_today = shots_of_letter(field_text(file.buffer(), shots_field)[0]);
  file.close();
}

std::vector<ListedName> list_names(Files& files, int first_record, int count) {
  RecordFile file = player_file(files, RecordLock::shared);
  std::vector<ListedName> names;
  for (int n = first_record; n < first_record + count; ++n) {
    file.read(n);
    names.push_back({field_text(file.buffer(), name_field), file.past_end()});
    if (file.past_end()) break;
  }
  file.close();
  return names;
}

int store_new_fleet(Files& files, VisitFacts& facts, GameState& game,
                    const std::function<void()>& append_score) {
  RecordFile file = player_file(files, RecordLock::exclusive);
  int record_number = 0;
  file.all_or_nothing([&] {
    RecordFile names = name_file(files, RecordLock::exclusive);
    names.all_or_nothing([&] {
      record_number = store_fleet_record(facts, game, file, names);
      if (append_score) append_score();
    });
    names.close();
  });
  file.close();
  return record_number;
}

TargetStore store_target_grid(Files& files, GameState& game) {
  RecordFile file = player_file(files, RecordLock::exclusive);
  file.read(1);
  game.player_count = count_in(file.buffer());
  file.read(game.selected_opponent);
  TargetStore stored;
  stored.grid = decode_grid(field_text(file.buffer(), grid_field));
  merge_new_shots(game, stored);
  if (stored.hits + stored.misses > 0) {
    put_left(file.buffer(), count_field, stored_number_text(game.player_count));
    put_left(file.buffer(), grid_field, encode_grid(stored.grid));
    file.write(game.selected_opponent);
  }
  file.close();
  game.target_grid_on_file = stored.grid;
  return stored;
}

void store_shots_left(Files& files, const GameState& game) {
  RecordFile file = player_file(files, RecordLock::exclusive);
  file.read(game.callers_record);
  put_left(file.buffer(), shots_field, std::string(1, shots_letter(game.shots_left_today)));
  file.write(game.callers_record);
  file.close();
}

std::vector<PlayerRecord> read_players(Files& files) {
  std::vector<PlayerRecord> players;
  if (!files.status(player_file_name).exists) return players;
  RecordFile file(files, player_file_name, record_length, RecordLock::shared,
                  MissingRecords::refuse);
  file.read(1);
  const int count = count_in(file.buffer());
  std::optional<RecordFile> names;
  open_existing_name_file(files, names);
  const NamedRecords named = read_named_records(file, names ? &*names : nullptr, count);
  for (int n = 1; n <= count; ++n) {
    file.read(n);
    if (file.past_end()) break;
    const std::string& record = file.buffer();
    players.push_back({n, field_text(record, name_field), field_text(record, grid_field),
                       field_text(record, day_key_field), field_text(record, shots_field)[0],
                       named.owner_of(n)});
  }
  if (names) names->close();
  file.close();
  return players;
}

}  // namespace korvane
