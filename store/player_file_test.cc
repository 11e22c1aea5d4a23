#include "store/player_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "core/door_state.h"
#include "platform/sim_platform.h"
#include "store/locked_steps.h"
#include "store/name_file.h"
#include "store/score_file.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

// A player record built field by field: count (3), name (20), grid (225), day key (6),
// shots letter (1).
std::string record(std::string count, std::string name, std::string grid, std::string day_key,
                   char letter) {
  count.resize(3, ' ');
  name.resize(20, ' ');
  grid.resize(225, '0');
  day_key.resize(6, ' ');
  return count + name + grid + day_key + letter;
}

std::string grid_with(char cell, int position) {
  std::string grid(225, '0');
  grid[static_cast<std::size_t>(position - 1)] = cell;
  return grid;
}

std::string record_at(const std::string& file, int n) {
  return file.substr(255 * static_cast<std::size_t>(n - 1), 255);
}

class PlayerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    door.facts.day_key = "031594";
    door.facts.player_name = "NEWBIE";
    door.game.shots_left_today = 15;
    door.game.grid.clear();
    door.game.grid.at(1, 1) = Cell::ship;
    door.game.grid.at(15, 15) = Cell::hit;
  }
  void TearDown() override { EXPECT_EQ(sim.files().open_count(), 0); }

  std::string path() const { return dir.path() + "/" + player_file_name; }
  std::string file() const { return read_whole_file(path()); }
  void write_file(const std::string& bytes) const { write_whole_file(path(), bytes); }
  // The new fleet's record: door.game.grid encoded, name NEWBIE, 15 shots.
  std::string new_fleet(std::string count, std::string day_key) const {
    std::string grid = grid_with('1', 1);
    grid[224] = '5';
    return record(std::move(count), "NEWBIE", grid, std::move(day_key), 'P');
  }

  ScratchDirectory dir;
  SimPlatform sim{dir.path()};
  DoorState door{sim};
};

TEST(GridString, EncodesRowByRowAndDecodesNonDigitsAsWater) {
  Grid grid;
  grid.at(1, 2) = Cell::ship;
  grid.at(2, 1) = Cell::miss;
  grid.at(15, 15) = Cell::hit;
  std::string text = encode_grid(grid);
  ASSERT_EQ(text.size(), 225u);
  EXPECT_EQ(text.substr(0, 3), "010");
  EXPECT_EQ(text[15], '2');  // row 2, column 1 is character 16
  EXPECT_EQ(text[224], '5');
  EXPECT_EQ(decode_grid(text).cells, grid.cells);

  std::string damaged = text;
  damaged[1] = 'x';
  damaged[15] = ' ';
  Grid decoded = decode_grid(damaged);
  EXPECT_EQ(decoded.at(1, 2), Cell::water);
  EXPECT_EQ(decoded.at(2, 1), Cell::water);
  EXPECT_EQ(decoded.at(15, 15), Cell::hit);

  // A digit that names no cell is kept, so the record is written back as it was read.
  std::string odd_digits = text;
  odd_digits[3] = '3';
  odd_digits[4] = '9';
  EXPECT_EQ(encode_grid(decode_grid(odd_digits)), odd_digits);
}

TEST(GridString, CountsHits) {
  std::string grid(225, '1');
  for (int i = 0; i < 17; ++i) grid[static_cast<std::size_t>(i * 13)] = '5';
  EXPECT_EQ(hit_count(grid), 17);
  grid[0] = '2';
  EXPECT_EQ(hit_count(grid), 16);
}

TEST(ShotsLetter, MapsShotsToLettersAndBack) {
  struct Case {
    long shots;
    char letter;
    long read_back;
  };
  const Case cases[] = {
      {0, 'A', 0},
      {15, 'P', 15},
      {50, 's', 50},
      {190, '\xff', 190},
      // More than the letter can hold is stored as the most it holds.
      {250, '\xff', 190},
      {-3, 'A', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shots_letter(c.shots), c.letter) << c.shots;
    EXPECT_EQ(shots_of_letter(c.letter), c.read_back) << c.shots;
  }
  // A blank letter reads as no shots rather than a negative count.
  EXPECT_EQ(shots_of_letter(' '), 0);
}

TEST(FreeRecord, ComparesKeysAsNumbersOneMonthApart) {
  struct Case {
    const char* stored;
    const char* today;
    bool free;
  };
  const Case cases[] = {
      {"031594", "041594", true},
      {"031594", "041494", false},
      {"031593", "031594", false},  // a year later, same date
      {"120193", "123199", false},  // December is never free
      {"121594", "011595", false},
      {"      ", "010101", true},   // a blank key is always free
      {"031594", "031594", false},
      {"031594", "121594", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(record_is_free(c.stored, c.today), c.free) << c.stored << " on " << c.today;
}

TEST_F(PlayerFile, EmptyFileHasNoPlayersAndTakesTheFirstFleetAsRecordOne) {
  EXPECT_EQ(read_player_count(door.platform.files()), 0);
  EXPECT_EQ(find_player(door.platform, door.facts), 0);
  EXPECT_TRUE(std::filesystem::exists(path()));
  EXPECT_EQ(file(), "");

  EXPECT_EQ(store_new_fleet(door.platform.files(), door.facts, door.game), 1);
  EXPECT_EQ(file(), new_fleet("  1", ""));
  EXPECT_EQ(door.game.player_count, 1);
  EXPECT_EQ(read_player_count(door.platform.files()), 1);
  EXPECT_EQ(find_player(door.platform, door.facts), 1);
}

TEST_F(PlayerFile, AppendsRecordFiveWhenNoneOfFourIsFree) {
  std::string r1 = record("  4", "ANN", grid_with('1', 3), "031594", 'C');
  std::string r2 = record("  2", "BOB", grid_with('5', 4), "031494", 'D');
  std::string r3 = record("4  ", "CAT", grid_with('2', 5), "030194", 'E');
  std::string r4 = record("  4", "DAN", grid_with('1', 6), "022894", 'F');
  write_file(r1 + r2 + r3 + r4);
  door.game.player_count = 4;

  EXPECT_EQ(store_new_fleet(door.platform.files(), door.facts, door.game), 5);

  // Record 1 gets the new count right-justified and keeps everything else; the new
  // record carries that count and record 1's day key.
  EXPECT_EQ(file(), record("  5", "ANN", grid_with('1', 3), "031594", 'C') + r2 + r3 + r4 +
                        new_fleet("  5", "031594"));
  EXPECT_EQ(door.game.player_count, 5);
}

TEST_F(PlayerFile, TakesOverTheFirstFreeRecordKeepingItsCountAndDayKey) {
  struct Case {
    const char* name;
    std::vector<const char*> day_keys;  // records 1 to 4
    int taken;
  };
  const Case cases[] = {
      {"the last record in use", {"031594", "031494", "030194", "021594"}, 4},
      {"a blank key before an old one", {"031594", "      ", "010194", "031594"}, 2},
      {"December stays taken", {"120193", "120593", "031594", "011594"}, 4},
      {"record 1 itself", {"021594", "      ", "031594", "031594"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before;
    for (int n = 1; n <= 4; ++n)
      before += record(n == 1 ? "  4" : "3  ", "OLD" + std::to_string(n), grid_with('1', n),
                       c.day_keys[static_cast<std::size_t>(n - 1)], 'B');
    write_file(before);

    EXPECT_EQ(store_new_fleet(door.platform.files(), door.facts, door.game), c.taken);

    std::string expected = before;
    std::string old = record_at(before, c.taken);
    expected.replace(255 * static_cast<std::size_t>(c.taken - 1), 255,
                     new_fleet(old.substr(0, 3), old.substr(248, 6)));
    EXPECT_EQ(file(), expected);
  }
}

TEST_F(PlayerFile, RaisesARuinedFleetInTheCallersOwnRecord) {
  std::string r1 = record("  2", "NEWBIE", std::string(225, '5'), "031494", 'A');
  std::string r2 = record("  2", "OTHER", grid_with('1', 9), "      ", 'K');
  write_file(r1 + r2);
  door.game.fleet_ruined = true;
  door.game.callers_record = 1;

  // Record 2 is free, but a ruined fleet goes back into the caller's own record.
  EXPECT_EQ(store_new_fleet(door.platform.files(), door.facts, door.game), 1);
  EXPECT_EQ(file(), new_fleet("  2", "031494") + r2);
}

// The error number a failing step throws, 0 when it does not throw.
int error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const DoorError& error) {
    return error.number;
  }
  return 0;
}

// The player count in record 1 and the whole records present, of a file's bytes.
int stored_count(const std::string& bytes) { return std::stoi(bytes.substr(0, 3)); }
int records_present(const std::string& bytes) { return static_cast<int>(bytes.size() / 255); }

// An append is two writes: the new record, then record 1's count. A door stopped before
// the second (killed, or its disk full) has never counted a record that is not there;
// one whose write fails leaves the file as it was.
TEST_F(PlayerFile, AppendWritesTheRecordBeforeTheCountAndUndoesBothWhenOneFails) {
  for (int failing_write : {1, 2}) {
    SCOPED_TRACE(failing_write);
    std::string before;
    for (int n = 1; n <= 4; ++n)
      before += record(n == 1 ? "  4" : "", "P" + std::to_string(n), "", "031594", 'A');
    write_file(before);
    std::string at_failing_write;
    sim.fail_write(player_file_name, failing_write, 16, ENOSPC,
                    [&] { at_failing_write = file(); });

    EXPECT_EQ(error_of([&] { store_new_fleet(door.platform.files(), door.facts, door.game); }),
              error_number::disk_full);

    EXPECT_LE(stored_count(at_failing_write), records_present(at_failing_write));
    if (failing_write == 2) {
      EXPECT_EQ(record_at(at_failing_write, 5), new_fleet("  5", "031594"));
    }
    EXPECT_EQ(file(), before);
  }
}

// The new fleet's score record is appended while the player file is held; when that
// append fails, the fleet is taken back out, so the two files stay in step.
TEST_F(PlayerFile, FleetIsTakenBackWhenItsScoreRecordCannotBeAppended) {
  const std::string other = record("  2", "OTHER", grid_with('1', 9), "031594", 'K');
  struct Case {
    const char* what;
    std::string first_record;  // record 1 before; OTHER is record 2
    bool ruined;
    int score_write;  // which write of the score append fails
  } cases[] = {
      {"new player appended, score record fails", record("  2", "ANN", "", "031594", 'C'), false, 1},
      {"new player appended, score count fails", record("  2", "ANN", "", "031594", 'C'), false, 2},
      {"free record taken over", record("  2", "GONE", "", "      ", 'C'), false, 1},
      {"ruined fleet raised again", record("  2", "NEWBIE", std::string(225, '5'), "031494", 'A'),
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.first_record + other);
    const std::string scores = "  2" + std::string(17, ' ') + "ANN" + std::string(11, ' ') +
                               "40" + "  2" + std::string(15, ' ') + "OTHER" +
                               std::string(11, ' ') + "10";
    write_whole_file(dir.path() + "/" + score_file_name, scores);
    door.game.fleet_ruined = c.ruined;
    door.game.callers_record = 1;
    sim.fail_write(score_file_name, c.score_write, 20, ENOSPC);

    EXPECT_EQ(error_of([&] {
                store_new_fleet(door.platform.files(), door.facts, door.game, [&] {
                  append_score_record(door.platform.files(), door.facts, door.game);
                });
              }),
              error_number::disk_full);

    EXPECT_EQ(file(), c.first_record + other);
    EXPECT_EQ(read_whole_file(dir.path() + "/" + score_file_name), scores);
  }
}

// A shot's stores rewrite a record in place; one that fails part way puts the record
// back as it was.
TEST_F(PlayerFile, FailedRewriteLeavesTheRecordAsItWas) {
  const std::string before = record("  2", "NEWBIE", grid_with('1', 1), "031494", 'D') +
                             record("  2", "TARGET", grid_with('1', 2), "031594", 'K');
  door.game.callers_record = 1;
  door.game.selected_opponent = 2;
  door.game.target_grid_on_file = decode_grid(grid_with('1', 2));
  door.game.grid = door.game.target_grid_on_file;
  door.game.grid.cells[1] = Cell::hit;
  const std::vector<StoreStep> steps = {
      {"store a target's grid", [&] { store_target_grid(door.platform.files(), door.game); }, true},
      {"store the shots left", [&] { store_shots_left(door.platform.files(), door.game); }, true},
      {"daily refresh", [&] { daily_refresh(door.platform.files(), door.facts, door.game); }, true},
  };
  for (const StoreStep& step : steps) {
    const std::pair<int, int> failures[] = {{ENOSPC, error_number::disk_full},
                                            {EIO, error_number::device_io_error}};
    for (const auto& [errno_value, error] : failures) {
      SCOPED_TRACE(step.name);
      write_file(before);
      sim.fail_write(player_file_name, 1, 100, errno_value);
      EXPECT_EQ(error_of(step.run), error);
      EXPECT_EQ(file(), before);
    }
  }
}

// Two callers whose whole names cut to one stored name: the second is stored under a
// distinct name, and the names file gives each record its owner.
class LongNames : public PlayerFile {
 protected:
  const std::string cut = "ABC_BARTHOLOMEW_JONE";
  const std::string distinct = "ABC_BARTHOLOMEW_JO~2";
  std::string names_path() const { return dir.path() + "/" + name_file_name; }
  std::string names() const { return read_whole_file(names_path()); }
  std::string scores() const { return read_whole_file(dir.path() + "/" + score_file_name); }
  void caller(const std::string& whole) {
    door.facts.caller_name = whole;
    door.facts.player_name = cut;
  }
  // A new player's store, then the visit's daily refresh (a blank day key is free).
  int store() {
    door.game.callers_record = store_new_fleet(door.platform.files(), door.facts, door.game, [&] {
      append_score_record(door.platform.files(), door.facts, door.game);
    });
    daily_refresh(door.platform.files(), door.facts, door.game);
    return door.game.callers_record;
  }
};

TEST_F(LongNames, TheSecondCallerGetsADistinctNameAndEachFindsTheOwnFleet) {
  caller("ABC_Bartholomew_Jones");
  EXPECT_EQ(find_player(door.platform, door.facts), 0);
  EXPECT_EQ(store(), 1);
  EXPECT_EQ(door.facts.player_name, cut);

  caller("ABC_Bartholomew_Joney");
  EXPECT_EQ(find_player(door.platform, door.facts), 0);  // the cut name is the first caller's
  EXPECT_EQ(store(), 2);
  EXPECT_EQ(door.facts.player_name, distinct);
  EXPECT_EQ(record_at(file(), 2).substr(3, 20), distinct);
  EXPECT_EQ(names(), name_record({cut, "ABC_Bartholomew_Jones"}) +
                         name_record({distinct, "ABC_Bartholomew_Joney"}));
  // Each score record is keyed by the name the fleet is stored under.
  EXPECT_EQ(scores().substr(36 + 3, 20), distinct);

  caller("ABC_Bartholomew_Jones");
  EXPECT_EQ(find_player(door.platform, door.facts), 1);
  EXPECT_EQ(door.facts.player_name, cut);
  caller("abc_bartholomew_joney");
  EXPECT_EQ(find_player(door.platform, door.facts), 2);
  EXPECT_EQ(door.facts.player_name, distinct);
  EXPECT_EQ(find_score_record(door.platform.files(), door.facts), 2);
}

// A record from before the names file belongs to whoever comes back with its name
// first; the claim is written, and the next caller of that cut name is a new player.
TEST_F(LongNames, ARecordFromBeforeTheNamesFileGoesToTheFirstComer) {
  write_file(record("  2", "ANN", "", "031594", 'B') + record("", cut, "", "031594", 'B'));
  caller("ABC_Bartholomew_Joney");
  EXPECT_EQ(find_player(door.platform, door.facts), 2);
  EXPECT_EQ(names(), name_record({}) + name_record({cut, "ABC_Bartholomew_Joney"}));

  caller("ABC_Bartholomew_Jones");
  EXPECT_EQ(find_player(door.platform, door.facts), 0);
  EXPECT_EQ(store(), 3);
  EXPECT_EQ(door.facts.player_name, distinct);
  caller("ABC_Bartholomew_Joney");
  EXPECT_EQ(find_player(door.platform, door.facts), 2);
}

// The names file's entry, the fleet and its score record are one step: whichever write
// fails, all three files are as they were.
TEST_F(LongNames, AFailedWriteLeavesNoNameEntryFleetOrScoreRecord) {
  const std::string players = record("  1", cut, grid_with('1', 2), "031594", 'B');
  const std::string entries = name_record({cut, "ABC_Bartholomew_Jones"});
  const std::string score = std::string("  1") + std::string(20 - cut.size(), ' ') + cut +
                            std::string(12, ' ') + "7";
  struct Case {
    const char* file;
    int failing_write;
  } cases[] = {
      {name_file_name, 1},   // the new player's entry
      {player_file_name, 1}, // the new fleet
      {player_file_name, 2}, // record 1's count
      {score_file_name, 1},  // the score record
      {score_file_name, 2},  // the score count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " write " + std::to_string(c.failing_write));
    write_file(players);
    write_whole_file(names_path(), entries);
    write_whole_file(dir.path() + "/" + score_file_name, score);
    caller("ABC_Bartholomew_Joney");
    sim.fail_write(c.file, c.failing_write, 20, ENOSPC);
    EXPECT_EQ(error_of([&] { store(); }), error_number::disk_full);
    EXPECT_EQ(file(), players);
    EXPECT_EQ(names(), entries);
    EXPECT_EQ(scores(), score);
  }
}

// A names file shorter than the player file (records from before it) gets blank entries
// up to the new one, so every entry stays at its record's number.
TEST_F(LongNames, AnEntryBeyondTheNamesFileFillsTheGapWithEntriesOfNobody) {
  write_file(record("  2", "ANN", "", "031594", 'B') + record("", "BOB", "", "031594", 'B'));
  caller("ABC_Bartholomew_Jones");
  EXPECT_EQ(store_new_fleet(door.platform.files(), door.facts, door.game), 3);
  EXPECT_EQ(names(), name_record({}) + name_record({}) +
                         name_record({cut, "ABC_Bartholomew_Jones"}));
}

TEST_F(PlayerFile, RefusesAThousandthPlayerAndLeavesTheFileAlone) {
  std::string before;
  for (int n = 1; n <= 999; ++n) before += record(n == 1 ? "999" : "   ", "P", "", "031594", 'A');
  write_file(before);

  try {
    store_new_fleet(door.platform.files(), door.facts, door.game);
    FAIL() << "a 1000th player was stored";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::disk_full);
  }
  EXPECT_EQ(file(), before);
}

TEST_F(PlayerFile, FindsTheHighestMatchingRecordUpToThePlayerCount) {
  write_file(record("  3", "BOB", "", "", 'A') + record("", " bob ", "", "", 'A') +
             record("", "BOBBY", "", "", 'A') + record("", "BOB", "", "", 'A'));
  struct Case {
    const char* caller;
    int found;
  };
  // Record 4 lies beyond the player count and is not searched.
  const Case cases[] = {{"BOB", 2}, {"bob", 2}, {"BOBBY", 3}, {"ANN", 0}};
  for (const Case& c : cases) {
    door.facts.player_name = c.caller;
    EXPECT_EQ(find_player(door.platform, door.facts), c.found) << c.caller;
  }
}

// A record written with control bytes (by an older version, by hand) belongs to the
// caller whose name start-up cleaned: names compare with control bytes as '_'.
TEST_F(PlayerFile, FindsARecordStoredWithControlBytesUnderTheCleanedName) {
  write_file(record("  2", "ANN", "", "", 'A') + record("", "eve\x1b[2J\x1b]0;x\a", "", "", 'A'));
  struct Case {
    const char* caller;
    int found;
  };
  const Case cases[] = {{"EVE_[2J_]0;X_", 2}, {"EVE[2J]0;X", 0}, {"ANN", 1}};
  for (const Case& c : cases) {
    door.facts.player_name = c.caller;
    EXPECT_EQ(find_player(door.platform, door.facts), c.found) << c.caller;
  }
}

TEST_F(PlayerFile, ReadsAFleet) {
  std::string grid(225, '1');
  for (int i = 0; i < 17; ++i) grid[static_cast<std::size_t>(i)] = '5';
  write_file(record("  2", "ANN", "", "", 'A') + record("", "BOB", grid, "031594", 'B'));
  Fleet fleet = read_fleet(door.platform.files(), 2);
  EXPECT_EQ(fleet.grid_string, grid);
  EXPECT_EQ(fleet.name_field, "BOB                 ");
  EXPECT_EQ(fleet.hit_count, 17);
}

TEST_F(PlayerFile, DailyRefreshStoresANewDayAndReadsTheShotsBack) {
  struct Case {
    const char* name;
    const char* stored_key;
    char stored_letter;
    long shots_before;
    const char* key_after;
    char letter_after;
    long shots_after;
  };
  const Case cases[] = {
      {"same day keeps the shots spent", "031594", 'D', 15, "031594", 'D', 3},
      {"earlier day", "031494", 'D', 15, "031594", 'P', 15},
      {"later day", "031695", 'A', 15, "031594", 'P', 15},
      {"allowance beyond the letter", "      ", 'A', 250, "031594", '\xff', 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string r1 = record("  2", "ANN", grid_with('1', 7), "031594", 'B');
    write_file(r1 + record("4  ", "NEWBIE", grid_with('5', 8), c.stored_key, c.stored_letter));
    door.game.callers_record = 2;
    door.game.shots_left_today = c.shots_before;

    daily_refresh(door.platform.files(), door.facts, door.game);

    EXPECT_EQ(file(), r1 + record("4  ", "NEWBIE", grid_with('5', 8), c.key_after,
                                  c.letter_after));
    EXPECT_EQ(door.game.shots_left_today, c.shots_after);
  }
}

TEST_F(PlayerFile, ListsNamesUpToAndIncludingTheBlankPastTheEnd) {
  write_file(record("  3", "ANN", "", "", 'A') + record("", "BOB", "", "", 'A') +
             record("", "CAT", "", "", 'A'));
  std::vector<ListedName> names = list_names(door.platform.files(), 2, 15);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].name_field, "BOB                 ");
  EXPECT_FALSE(names[0].past_end);
  EXPECT_EQ(names[1].name_field, "CAT                 ");
  EXPECT_EQ(names[2].name_field, std::string(20, ' '));
  EXPECT_TRUE(names[2].past_end);

  EXPECT_EQ(list_names(door.platform.files(), 1, 2).size(), 2u);
}

TEST_F(PlayerFile, StoresATargetsGridWithTheCountLeftJustified) {
  std::string r1 = record("  7", "ANN", "", "031594", 'B');
  write_file(r1 + record("  5", "BOB", grid_with('1', 2), "022894", 'K'));
  door.game.player_count = 7;
  door.game.selected_opponent = 2;
  door.game.grid = decode_grid(grid_with('1', 2));
  door.game.grid.at(1, 2) = Cell::hit;
  door.game.grid.at(1, 3) = Cell::miss;

  store_target_grid(door.platform.files(), door.game);

  std::string grid = grid_with('5', 2);
  grid[2] = '2';
  EXPECT_EQ(file(), r1 + record("7  ", "BOB", grid, "022894", 'K'));
}

// Other nodes fire at the same fleet and add players between this door's reading of the
// target and its shot. The target is record 1, whose count has gone from the 2 this door
// knows to 3.
TEST_F(PlayerFile, StoresAShotIntoTheTargetsRecordAsItIsNow) {
  // A fleet on cells 1 to 17 with cells 3 to 17 hit, as the door read it.
  std::string as_read = std::string(2, '1') + std::string(15, '5') + std::string(208, '0');
  auto with = [](std::string grid, std::vector<int> cells, char code) {
    for (int cell : cells) grid[static_cast<std::size_t>(cell - 1)] = code;
    return grid;
  };
  std::string other_hit_on_1 = with(as_read, {1}, '5');
  std::string new_fleet = std::string(99, '0') + std::string(17, '1') + std::string(109, '0');
  struct Case {
    const char* name;
    std::string on_file;  // the target's grid when the shot is stored
    std::string in_memory;
    std::string stored;   // the grid on file afterwards; empty when nothing is written
    int hits;
    int misses;
    bool sank;
  };
  const Case cases[] = {
      {"a miss beside another node's hit", other_hit_on_1, with(as_read, {30}, '2'),
       with(other_hit_on_1, {30}, '2'), 0, 1, false},
      {"the seventeenth hit, counting another node's", other_hit_on_1, with(as_read, {2}, '5'),
       with(other_hit_on_1, {2}, '5'), 1, 0, true},
      {"a cell another node hit meanwhile", with(as_read, {2}, '5'), with(as_read, {2}, '5'), "",
       0, 0, false},
      {"a fleet sunk meanwhile", with(as_read, {1, 2}, '5'), with(as_read, {30}, '2'), "", 0, 0,
       false},
      // Only the new shot lands on a fleet raised anew, and counts by what is there now;
      // the old fleet's hits do not land.
      {"a fleet raised anew meanwhile", new_fleet, with(as_read, {100}, '2'),
       with(new_fleet, {100}, '5'), 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string others =
        record("  3", "BOB", "", "031594", 'C') + record("  3", "CAT", "", "031594", 'D');
    write_file(record("  3", "ANN", c.on_file, "031594", 'B') + others);
    door.game.player_count = 2;
    door.game.selected_opponent = 1;
    door.game.target_grid_on_file = decode_grid(as_read);
    door.game.grid = decode_grid(c.in_memory);

    TargetStore stored = store_target_grid(door.platform.files(), door.game);

    std::string expected_grid = c.stored.empty() ? c.on_file : c.stored;
    std::string expected_count = c.stored.empty() ? "  3" : "3  ";
    EXPECT_EQ(file(), record(expected_count, "ANN", expected_grid, "031594", 'B') + others);
    EXPECT_EQ(stored.hits, c.hits);
    EXPECT_EQ(stored.misses, c.misses);
    EXPECT_EQ(stored.sank, c.sank);
    EXPECT_EQ(stored.grid.cells, decode_grid(expected_grid).cells);
    EXPECT_EQ(door.game.target_grid_on_file.cells, stored.grid.cells);
    EXPECT_EQ(door.game.player_count, 3);
  }
}

// A step that would change the file waits while a door on another node reads it; reading
// steps share the file with that reader. A refused step writes nothing.
TEST_F(PlayerFile, ReadingStepsShareTheFileAndChangingStepsWaitForIt) {
  std::string before = record("  2", "ANN", grid_with('1', 3), "031594", 'B') +
                       record("  2", "NEWBIE", grid_with('1', 4), "031494", 'P');
  write_file(before);
  // Both records owned already: finding a player claims nothing.
  write_whole_file(dir.path() + "/" + name_file_name,
                   name_record({"ANN", "Ann"}) + name_record({"NEWBIE", "NEWBIE"}));
  door.game.callers_record = 2;
  door.game.selected_opponent = 1;
  door.game.player_count = 2;
  door.game.grid = decode_grid(grid_with('2', 1));
  Files other_node(dir.path());
  FileHandle reading = other_node.open_records(player_file_name, 255, RecordLock::shared);
  sim.files().set_lock_wait(std::chrono::milliseconds(50));
  expect_only_changing_steps_wait({
      {"read the player count", [&] { read_player_count(door.platform.files()); }, false},
      {"find a player", [&] { find_player(door.platform, door.facts); }, false},
      {"read a fleet", [&] { read_fleet(door.platform.files(), 1); }, false},
      {"list names", [&] { list_names(door.platform.files(), 1, 15); }, false},
      {"daily refresh", [&] { daily_refresh(door.platform.files(), door.facts, door.game); }, true},
      {"store a new fleet", [&] { store_new_fleet(door.platform.files(), door.facts, door.game); },
       true},
      {"store a target's grid", [&] { store_target_grid(door.platform.files(), door.game); }, true},
      {"store the shots left", [&] { store_shots_left(door.platform.files(), door.game); }, true},
  });
  other_node.close(reading);
  EXPECT_EQ(file(), before);
}

TEST_F(PlayerFile, StoresOnlyTheShotsLetter) {
  std::string r1 = record("  2", "ANN", "", "031594", 'B');
  write_file(r1 + record("  2", "NEWBIE", grid_with('1', 2), "031594", 'P'));
  door.game.callers_record = 2;
  door.game.shots_left_today = 14;

  store_shots_left(door.platform.files(), door.game);

  EXPECT_EQ(file(), r1 + record("  2", "NEWBIE", grid_with('1', 2), "031594", 'O'));
}

}  // namespace
}  // namespace korvane
