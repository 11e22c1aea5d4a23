// The demo game that play.sh starts with: scripts/seed_demo.sh plays scripted visits of
// the real door and leaves fleets to fire at and scores for the top ten, and it never
// touches a game that is already there; a second person plays in it at the console
// through the node folder demo/node2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/platform_linux.h"
#include "screens/top_ten.h"
#include "startup/text.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane;
using namespace korvane::testing;

constexpr auto limit = std::chrono::seconds(30);
constexpr int fleet_cells = 17;
constexpr double points_per_hit = 10;

// Runs the seeding script on the folder; its exit status, or -1.
int seed(const fs::path& folder) {
  const std::string command = "'" KORVANE_SOURCE_DIR "/scripts/seed_demo.sh' '" KORVANE_BINARY
                              "' '" + folder.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoGame, FleetsToFireAtAndScoresInTheTopTen) {
  TempDirectory folder;
  ASSERT_EQ(seed(folder.path), 0);

  LinuxPlatform platform(folder.path.string(), SysopConsole::none());
  DoorState door(platform);
  const int players = read_player_count(door);
  ASSERT_GE(players, 3);
  int hits = 0;
  std::vector<std::string> names;
  for (int record = 1; record <= players; ++record) {
    SCOPED_TRACE(record);
    const Fleet fleet = read_fleet(door, record);
    // Every ship placed whole, and the fleet under fire but still afloat.
    EXPECT_EQ(std::count(fleet.grid_string.begin(), fleet.grid_string.end(), '1') +
                  fleet.hit_count,
              fleet_cells);
    EXPECT_GT(fleet.hit_count, 0);
    EXPECT_LT(fleet.hit_count, fleet_cells);
    hits += fleet.hit_count;
    names.push_back(trim(fleet.name_field));
  }

  const std::vector<ScoreEntry> scores = read_all_scores(door);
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

TEST(DemoGame, AGameAlreadyThereIsLeftAlone) {
  const std::vector<std::vector<std::string>> cases = {
      {"KORVANE.PLR"}, {"KORVANE.SCR"}, {"KORVANE.PLR", "KORVANE.SCR"}};
  for (const auto& files : cases) {
    SCOPED_TRACE(files.front() + " of " + std::to_string(files.size()));
    TempDirectory folder;
    for (const std::string& file : files) write_lines(folder.path / file, {"the sysop's game"});
    ASSERT_EQ(seed(folder.path), 0);
    std::size_t found = 0;
    for (const auto& entry : fs::directory_iterator(folder.path)) {
      ++found;
      EXPECT_EQ(read_bytes(entry.path()), "the sysop's game\r\n") << entry.path();
    }
    EXPECT_EQ(found, files.size());
  }
}

// What ./play.sh --as does: the node's drop file with port COM0: makes a local visit under
// that name, with the node's own configuration file; the fleet lands in the shared game.
TEST(DemoGame, SecondPlayerAtTheConsole) {
  DemoDirectory demo;
  const std::string command = "'" KORVANE_SOURCE_DIR "/scripts/door_sys.sh' COM0: 'Jane Doe' 999"
                              " >'" + (demo.path / "node2" / "DOOR.SYS").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  DoorInTerminal door({"node2/KORVANE.CFG"}, demo.path);
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.read_until_seen("continue...", 1, limit)) << door.output;
  // Five ships going right from the top-left corner, then out through the top ten.
  door.type("\r" "56" "256" "256" "256" "256" "!");
  ASSERT_TRUE(door.read_until_seen("Venmark", 1, limit)) << door.output;
  door.type("\r");
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(demo.path / "REPORT.ERR")) << read_bytes(demo.path / "REPORT.ERR");
  EXPECT_EQ(read_bytes(demo.path / "KORVANE.PLR").substr(0, 23), "  1JANE DOE            ");
}

}  // namespace
