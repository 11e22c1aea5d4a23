// The players list: a fixture game read back line by line, and the files left as they were.
#include "sysop/players_list.h"

#include <gtest/gtest.h>

#include "core/configuration.h"
#include "game/visit_fixture.h"

namespace korvane {
namespace {

using testing::grid_string;
using testing::player_record;
using testing::score_record;
using testing::Visit;

TEST(PlayersList, ShowsEveryFleetInFileOrderThenTheTopTenAndChangesNothing) {
  Visit visit("SYSOP");  // the allowance is 10, today 03-15-94
  visit.write_players({
      player_record("  3", "MAREN HOLT", grid_string({"1555", "1111"}), "031594", 7),
      // Ruined, and not seen today: the next visit refreshes the shots to the allowance.
      player_record("  3", "BOB", grid_string({"555555555555555", "55"}), "031494", 2),
      // A name with an escape sequence, and a record never refreshed.
      player_record("  3", "EVE\x1b[2J", grid_string({"11111"}), "      ", 0),
      // Past the player count: not a player.
      player_record("  3", "LEFTOVER", grid_string({}), "031594", 5),
  });
  visit.write_scores({score_record(2, "MAREN HOLT", 120), score_record(2, "BOB", 40)});
  const std::string players_before = visit.read_file("KORVANE.PLR");
  const std::string scores_before = visit.read_file("KORVANE.SCR");
  read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);

  EXPECT_EQ(players_list(visit.door->platform.files(), visit.door->facts, visit.door->game),
            "Players in KORVANE.PLR: 3\n"
            " No.  Name                         Score  Shots  Hits  Fleet   Refreshed  Caller\n"
            "   1  MAREN HOLT                     120      7     3  afloat  03-15-94   ?\n"
            "   2  BOB                             40     10    17  ruined  03-14-94   ?\n"
            "   3  EVE_[2J                          -     10     0  afloat  never      ?\n"
            "\n"
            "Top ten (KORVANE.SCR):\n"
            "   1) MAREN HOLT                     120\n"
            "   2) BOB                             40\n"
            "   3) Venmark                         10\n"
            "   4) Venmark                         10\n"
            "   5) Venmark                         10\n"
            "   6) Venmark                         10\n"
            "   7) Venmark                         10\n"
            "   8) Venmark                         10\n"
            "   9) Venmark                         10\n"
            "  10) Venmark                         10\n"
            "\n"
            "Player file: 3 of 999 records\n"
            "Score file: 2 of 999 records\n");
  EXPECT_EQ(visit.read_file("KORVANE.PLR"), players_before);
  EXPECT_EQ(visit.read_file("KORVANE.SCR"), scores_before);
}

// The score shown is the one a visit would use: of two records of a re-raised fleet, the
// search picks the first after record 1.
TEST(PlayersList, ScoreIsTheRecordTheVisitsSearchPicks) {
  Visit visit("SYSOP");
  visit.write_players({player_record("  1", "ANN", grid_string({"1"}), "031594", 3)});
  visit.write_scores({score_record(4, "ZED", 5), score_record(2, "ANN", 300),
                      score_record(3, "ANN", 0), score_record(4, "ANN", 7)});
  read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
  const std::string list =
      players_list(visit.door->platform.files(), visit.door->facts, visit.door->game);
  EXPECT_NE(list.find("   1  ANN                            300      3"), std::string::npos)
      << list;
}

// Near the 999 records a three-digit count allows, the list says what to do before new
// players are refused.
TEST(PlayersList, SaysHowFullEachGameFileIs) {
  struct Case {
    int players, scores;
    std::string player_line, score_line;
  };
  const std::string nearly = ", nearly full: start a new season (korvane --new-season)\n";
  const Case cases[] = {
      {412, 530, "Player file: 412 of 999 records\n", "Score file: 530 of 999 records\n"},
      {899, 900, "Player file: 899 of 999 records\n", "Score file: 900 of 999 records" + nearly},
      {999, 999, "Player file: 999 of 999 records" + nearly,
       "Score file: 999 of 999 records" + nearly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.scores) + " scores");
    Visit visit("SYSOP");
    const std::string count = std::to_string(c.players);
    std::vector<std::string> players(c.players, player_record(count, "ANN", grid_string({"1"}),
                                                              "031594", 3));
    visit.write_players(players);
    visit.write_scores(std::vector<std::string>(c.scores, score_record(c.scores, "ANN", 5)));
    read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
    const std::string list =
        players_list(visit.door->platform.files(), visit.door->facts, visit.door->game);
    EXPECT_TRUE(list.ends_with("\n" + c.player_line + c.score_line)) << list.substr(list.size() - 200);
  }
}

// A name stored with a control byte (by an older version, by hand) in both files: the
// list finds its score record as the visit of that caller does.
TEST(PlayersList, AStoredNameWithAControlByteShowsItsScore) {
  Visit visit("SYSOP");
  visit.write_players({player_record("  1", "EVE\x1b[2J", grid_string({"1"}), "031594", 3)});
  visit.write_scores({score_record(1, "EVE\x1b[2J", 120)});
  read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
  const std::string list =
      players_list(visit.door->platform.files(), visit.door->facts, visit.door->game);
  EXPECT_NE(list.find("   1  EVE_[2J                        120      3"), std::string::npos)
      << list;
}

TEST(PlayersList, AGameWithoutFilesHasNoPlayersAndGetsNoFiles) {
  Visit visit("SYSOP");
  read_configuration(visit.door->platform.files(), visit.door->facts, visit.door->game);
  const std::string list =
      players_list(visit.door->platform.files(), visit.door->facts, visit.door->game);
  EXPECT_TRUE(list.starts_with("Players in KORVANE.PLR: 0\n\nTop ten (KORVANE.SCR):\n")) << list;
  EXPECT_FALSE(visit.file_exists("KORVANE.PLR"));
  EXPECT_FALSE(visit.file_exists("KORVANE.SCR"));
}

}  // namespace
}  // namespace korvane
