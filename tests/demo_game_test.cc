// The demo game that play.sh starts with: scripts/seed_demo.sh plays scripted visits of
// the real door and leaves fleets to fire at and scores for the top ten, and it never
// touches a game that is already there; a second person plays in it at the console
// through the node folder demo/node2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/door_state.h"
#include "core/text.h"
#include "platform/linux/platform_linux.h"
#include "screens/top_ten.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane;
using namespace korvane::testing;

constexpr int fleet_cells = 17;
constexpr double points_per_hit = 10;

// Runs the seeding script on the folder with the door program (by default the door);
// its exit status, or -1.
int seed(const fs::path& folder, const fs::path& door = KORVANE_BINARY) {
  const std::string command = "'" KORVANE_SOURCE_DIR "/scripts/seed_demo.sh' '" +
                              door.string() + "' '" + folder.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What each file of the sysop's game holds in these tests.
const std::string sysops_game = "the sysop's game\r\n";

// What the folder holds, hidden entries too: each file's bytes (only their count when
// they are many), "(folder)" for a folder.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string bytes = entry.is_regular_file() ? read_whole_file(entry.path()) : "(folder)";
    if (bytes.size() > 40) bytes = "(" + std::to_string(bytes.size()) + " bytes)";
    found[entry.path().filename().string()] = bytes;
  }
  return found;
}

TEST(DemoGame, FleetsToFireAtAndScoresInTheTopTen) {
  TempDirectory folder;
  ASSERT_EQ(seed(folder.path), 0);

  LinuxPlatform platform(folder.path.string(), SysopConsole::none());
  DoorState door(platform);
  const int players = read_player_count(door.platform.files());
  ASSERT_GE(players, 3);
  int hits = 0;
  std::vector<std::string> names;
  for (int record = 1; record <= players; ++record) {
    SCOPED_TRACE(record);
    const Fleet fleet = read_fleet(door.platform.files(), record);
    // Every ship placed whole, and the fleet under fire but still afloat.
    EXPECT_EQ(std::count(fleet.grid_string.begin(), fleet.grid_string.end(), '1') +
                  fleet.hit_count,
              fleet_cells);
    EXPECT_GT(fleet.hit_count, 0);
    EXPECT_LT(fleet.hit_count, fleet_cells);
    hits += fleet.hit_count;
    names.push_back(trim(fleet.name_field));
  }

  const std::vector<ScoreEntry> scores = read_all_scores(door.platform.files());
  ASSERT_EQ(scores.size(), names.size());
  double points = 0;
  for (const ScoreEntry& entry : scores) points += entry.score;
  EXPECT_EQ(points, points_per_hit * hits) << "a shot was not stored or not scored";
  const TopTen table = rank_top_ten(scores);
  for (const std::string& name : names) {
    const bool listed = std::any_of(table.begin(), table.end(),
                                    [&](const TopTenEntry& entry) { return entry.name == name; });
    EXPECT_TRUE(listed) << name;
  }
}

// The door finds its files in any letter case, so korvane.scr is a game as well.
TEST(DemoGame, AGameAlreadyThereIsLeftAlone) {
  const std::vector<std::vector<std::string>> cases = {
      {"KORVANE.PLR"}, {"KORVANE.SCR"}, {"KORVANE.PLR", "KORVANE.SCR"}, {"korvane.scr"}};
  for (const auto& files : cases) {
    SCOPED_TRACE(files.front() + " of " + std::to_string(files.size()));
    TempDirectory folder;
    std::map<std::string, std::string> game;
    for (const std::string& file : files) {
      write_lines(folder.path / file, {"the sysop's game"});
      game[file] = sysops_game;
    }
    ASSERT_EQ(seed(folder.path), 0);
    EXPECT_EQ(contents(folder.path), game);
  }
}

// Seeds the folder while a game appears in it: as the given visit of the seeding starts
// (the fifth is the last), a stand-in for the door writes the files, then runs the door.
// The files stand for a visit the sysop started, which makes the player file and the
// score file, or a game copied in. The game is never overwritten, nor joined by half a
// demo game: the folder ends holding that game alone, as it was, and the seeding ends
// with status 0.
void seed_while_a_game_appears(const std::vector<std::string>& files, int visit) {
  SCOPED_TRACE(files.front() + " of " + std::to_string(files.size()) + " at visit " +
               std::to_string(visit));
  TempDirectory folder;
  TempDirectory tools;
  const std::string visits = "'" + (tools.path / "visits").string() + "'";
  std::vector<std::string> door_script = {"#!/bin/sh",
                                          "visits=$(cat " + visits + " 2>/dev/null || echo 0)",
                                          "visits=$((visits + 1))", "echo $visits >" + visits,
                                          "if [ $visits = " + std::to_string(visit) + " ]; then"};
  std::map<std::string, std::string> game;
  for (const std::string& file : files) {
    door_script.push_back("  printf \"the sysop's game\\r\\n\" >'" +
                          (folder.path / file).string() + "'");
    game[file] = sysops_game;
  }
  door_script.push_back("fi");
  door_script.push_back("exec '" KORVANE_BINARY "' \"$@\"");
  const fs::path door = tools.path / "door";
  write_lines(door, door_script, "\n");
  fs::permissions(door, fs::perms::owner_all);

  EXPECT_EQ(seed(folder.path, door), 0);
  EXPECT_GE(std::stoi(read_whole_file(tools.path / "visits")), visit) << "the game never appeared";
  EXPECT_EQ(contents(folder.path), game);
}

TEST(DemoGame, AGameThatAppearsWhileItRunsIsLeftAlone) {
  seed_while_a_game_appears({"KORVANE.PLR", "KORVANE.SCR"}, 1);
  seed_while_a_game_appears({"KORVANE.PLR"}, 1);
  seed_while_a_game_appears({"KORVANE.SCR"}, 1);
  seed_while_a_game_appears({"korvane.plr"}, 2);
}

// A game (in the letter case a DOS machine gave it) that appears in the last visit, after
// the last look between visits.
TEST(DemoGame, AGameThatAppearsInTheLastVisitIsLeftAlone) {
  seed_while_a_game_appears({"korvane.plr", "korvane.scr"}, 5);
}

// The line of play.sh that writes the second node's drop file, to be run in a demo folder
// elsewhere: its scripts are the repository's.
std::string play_sh_drop_file_line() {
  std::stringstream script(read_whole_file(KORVANE_SOURCE_DIR "/play.sh"));
  for (std::string line; std::getline(script, line);) {
    const std::size_t scripts = line.find("../scripts/door_sys.sh ");
    if (scripts == 0) return KORVANE_SOURCE_DIR + line.substr(2);
  }
  return "";
}

// What ./play.sh --as does: the node's drop file with port COM0: makes a local visit under
// that name, with the node's own configuration file, as node 2; the fleet lands in the
// shared game.
TEST(DemoGame, SecondPlayerAtTheConsole) {
  DemoDirectory demo;
  const std::string drop_file_line = play_sh_drop_file_line();
  ASSERT_NE(drop_file_line, "") << "play.sh writes no drop file with scripts/door_sys.sh";
  const std::string command = "cd '" + demo.path.string() + "' && player='Jane Doe' && " +
                              drop_file_line;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  DoorInTerminal door({"node2/KORVANE.CFG"}, demo.path);
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
  // Five ships going right from the top-left corner, then out through the top ten.
  door.type("\r" "56" "256" "256" "256" "256");
  const int status = door.leave_through_top_ten(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << door.output;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(demo.path / "REPORT.ERR")) << read_whole_file(demo.path / "REPORT.ERR");
  EXPECT_EQ(read_whole_file(demo.path / "KORVANE.PLR").substr(0, 23), "  1JANE DOE            ");
  // The visit log's second field is the node.
  const std::string log = read_whole_file(demo.path / "KORVANE.LOG");
  EXPECT_NE(log.find("\t2\tJane Doe\t0\t"), std::string::npos) << log;
}

}  // namespace
