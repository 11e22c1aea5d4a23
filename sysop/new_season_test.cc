// A new season: the game's files move whole into a dated folder, or none of them does.
#include "sysop/new_season.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/configuration.h"
#include "game/visit_fixture.h"
#include "store/name_file.h"
#include "store/player_file.h"

namespace korvane {
namespace {

using testing::grid_string;
using testing::player_record;
using testing::score_record;
using testing::Visit;

// These five files are the ones SeasonGame writes; AFailedMovePutsEveryFileBack uses their count
// to make each move fail in turn.
const char* const game_files[] = {"KORVANE.PLR", "KORVANE.NAM", "KORVANE.SCR", "PLAIN.BLT",
                                  "ANSI.BLT"};

// A game of two players and both bulletins (the fixture's configuration names them).
struct SeasonGame {
  SeasonGame() : visit("SYSOP") {
    visit.write_players({player_record("  2", "ANN", grid_string({"11155"}), "031594", 4),
                         player_record("  2", "BOB", grid_string({"1111"}), "031494", 9)});
    visit.write_scores({score_record(2, "ANN", 20), score_record(2, "BOB", 0)});
    visit.write_file("KORVANE.NAM", name_record({"ANN", "Ann"}) + name_record({"BOB", "Bob"}));
    visit.write_file("PLAIN.BLT", "plain bulletin\r\n");
    visit.write_file("ANSI.BLT", "\x1b[2J\r\nansi bulletin\r\n");
    // Snapshot of every file's bytes, which expect_untouched compares against later.
    for (const char* name : game_files) before[name] = visit.read_file(name);
    // Reads the configuration so that facts carry the bulletin names; without them, game_files
    // would find only the three record files.
    read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
  }
  NewSeason start(const MoveFile& move) {
    return start_new_season(visit.door->platform, visit.door->facts, move);
  }
  MoveFile real_move() {
    return [this](const std::string& from, const std::string& to) {
      visit.sim->files().move(from, to);
    };
  }
  // Every file where it was, as it was, and no season folder.
  void expect_untouched() {
    for (const char* name : game_files) EXPECT_EQ(visit.read_file(name), before[name]) << name;
    // The folder name follows from the fixture's date, the same one the first move test expects.
    EXPECT_FALSE(visit.file_exists("SEASON-1994-03-15"));
  }

  Visit visit;
  std::map<std::string, std::string> before;
};

TEST(NewSeason, FolderNamesByDateAndSeasonOfTheDay) {
  EXPECT_EQ(season_folder_name("12-15-2026", 1), "SEASON-2026-12-15");
  EXPECT_EQ(season_folder_name("12-15-2026", 2), "SEASON-2026-12-15-2");
  EXPECT_EQ(season_folder_name("03-01-1994", 12), "SEASON-1994-03-01-12");
}

TEST(NewSeason, MovesTheGamesFilesWholeAndTheNextVisitFindsAnEmptyGame) {
  SeasonGame game;
  const NewSeason season = game.start(game.real_move());

  EXPECT_EQ(season.folder, "SEASON-1994-03-15");
  ASSERT_EQ(season.moves.size(), std::size(game_files));
  for (const char* name : game_files) {
    EXPECT_FALSE(game.visit.file_exists(name)) << name;
    EXPECT_EQ(game.visit.read_file(season.folder + "/" + name), game.before[name]) << name;
  }
  // Every player record went with the moved file, so the next visit counts no players.
  EXPECT_EQ(read_player_count(game.visit.door->platform.files()), 0);

  // A second season the same day gets a folder of its own.
  game.visit.write_players({player_record("  1", "CAT", grid_string({"1"}), "031594", 1)});
  const NewSeason second = game.start(game.real_move());
  EXPECT_EQ(second.folder, "SEASON-1994-03-15-2");
  ASSERT_EQ(second.moves.size(), 1u);
  EXPECT_TRUE(game.visit.file_exists("SEASON-1994-03-15-2/KORVANE.PLR"));
  // The second season leaves the first season's copy as it was.
  EXPECT_EQ(game.visit.read_file("SEASON-1994-03-15/KORVANE.PLR"), game.before["KORVANE.PLR"]);
}

TEST(NewSeason, AGameWithoutFilesMakesNoFolder) {
  Visit visit("SYSOP");
  read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
  const NewSeason season = start_new_season(
      visit.door->platform, visit.door->facts,
      [](const std::string&, const std::string&) { ADD_FAILURE() << "nothing should move"; });
  EXPECT_TRUE(season.folder.empty());
  EXPECT_FALSE(visit.file_exists("SEASON-1994-03-15"));
  EXPECT_FALSE(visit.file_exists("KORVANE.PLR"));
}

// While a door holds a lock on either file, shared or exclusive, nothing moves.
TEST(NewSeason, RefusedWhileADoorHoldsALock) {
  struct Case {
    const char* file;
    int record_length;
    RecordLock lock;
  };
  // The name file is locked only in shared mode here, while the player and score files are each
  // tried with shared and exclusive locks.
  const Case cases[] = {{"KORVANE.PLR", 255, RecordLock::shared},
                        {"KORVANE.PLR", 255, RecordLock::exclusive},
                        {"KORVANE.NAM", 100, RecordLock::shared},
                        {"KORVANE.SCR", 36, RecordLock::shared},
                        {"KORVANE.SCR", 36, RecordLock::exclusive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SeasonGame game;
    // A second Files on the same folder stands in for another node's door, and the lock it holds
    // is what lock_without_waiting runs into.
    Files other_node(game.visit.sim->files().resolve("."));
    other_node.open_records(c.file, c.record_length, c.lock);
    EXPECT_THROW(game.start(game.real_move()), GameInUse);
    game.expect_untouched();
  }
}

// A move that fails part-way puts back the files already moved and removes the folder.
TEST(NewSeason, AFailedMovePutsEveryFileBack) {
  // failing runs from 1 to 5, so every move fails once in some case, including the first, where
  // nothing has to go back.
  for (int failing = 1; failing <= static_cast<int>(std::size(game_files)); ++failing) {
    SCOPED_TRACE(failing);
    SeasonGame game;
    int moves = 0;
    const MoveFile real = game.real_move();
    const auto fails_once = [&](const std::string& from, const std::string& to) {
      // On the failing-th call, this throws instead of moving; every other call moves the file for
      // real.
      if (++moves == failing) throw DoorError(error_number::disk_full, "move failed");
      real(from, to);
    };
    try {
      game.start(fails_once);
      ADD_FAILURE() << "the new season did not fail";
    } catch (const DoorError& failure) {
      EXPECT_EQ(failure.number, error_number::disk_full);
      EXPECT_NE(std::string(failure.what()).find("every file was put back"), std::string::npos)
          << failure.what();
    }
    game.expect_untouched();
  }
}

// A file that cannot go back is named with where it now is.
TEST(NewSeason, AFileThatCannotGoBackIsNamed) {
  std::vector<std::string> made;
  // Records each call in order, and refuses both moving C out and moving new/A back.
  const auto move = [&](const std::string& from, const std::string& to) {
    made.push_back(from + ">" + to);
    if (from == "C" || from == "new/A") throw DoorError(error_number::disk_full, "refused");
  };
  try {
    // A and B move, then C fails; B goes back, but A's return is refused, so the error names A
    // with its new place.
    move_all_or_none({{"A", "new/A"}, {"B", "new/B"}, {"C", "new/C"}}, move);
    ADD_FAILURE() << "no failure";
  } catch (const DoorError& failure) {
    EXPECT_NE(std::string(failure.what()).find("A could not be put back: it is now new/A"),
              std::string::npos)
        << failure.what();
    EXPECT_EQ(std::string(failure.what()).find("every file was put back"), std::string::npos);
  }
  // The put-backs come last first: new/B before new/A, and C is never put back because it never
  // moved.
  const std::vector<std::string> expected = {"A>new/A", "B>new/B", "C>new/C", "new/B>B",
                                             "new/A>A"};
  EXPECT_EQ(made, expected);
}

}  // namespace
}  // namespace korvane
