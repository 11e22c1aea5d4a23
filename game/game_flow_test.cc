#include "game/game_flow.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"
#include "store/name_file.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

using testing::grid_string;
using testing::player_record;
using testing::score_record;
using testing::Visit;

// The simple fleet with every ship cell hit.
const std::string sunk = grid_string({"55555", "05555", "0555", "0005550", "0000055"});

// SYSOP's sunk fleet in record 1, with no shots left today and 250 points.
void set_up_ruin(Visit& visit) {
  visit.write_players({
      player_record("2", "SYSOP", sunk, testing::today, 0),
      player_record("2", "BOB", testing::simple_fleet_grid(), testing::today, 10),
  });
  visit.write_scores({score_record(2, "SYSOP", 250), score_record(2, "BOB", 30)});
}

TEST(GameFlow, RuinedFleetScreen) {
  Visit visit("SYSOP");
  set_up_ruin(visit);
  // Keys other than 1 and 2 repeat the prompt.
  EXPECT_EQ(visit.play("\rx\r3"), testing::stalled);
  struct Line {
    int row;
    const char* text;
    int code;  // colour code of its first character
  };
  const Line lines[] = {
      {4, ">*> Your Fleet Is In Ruins <*<", 17}, {6, "The Battle May Have Been Lost,", 14},
      {7, "But The War Still Rages On!", 14},     {9, "You Have Two Choices:", 6},
      {11, "  [1] Raise A New Fleet", 6},         {12, "  [2] Retire In Disgrace", 6},
      {14, "Your Decision: ", 16},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(visit.text_at(line.row, 1, std::string(line.text).size()), line.text)
        << "row " << line.row;
    EXPECT_EQ(visit.screen().cell(Row{line.row}, Column{1}).foreground,
              console_colour_of(line.code).cell_foreground())
        << "row " << line.row;
  }
  // The blank lines between the groups hold nothing.
  for (int row : {5, 8, 10, 13}) EXPECT_EQ(visit.text_at(row, 1, 33), std::string(33, ' '));
  EXPECT_EQ(visit.text_at(21, 35, 13), "Player: SYSOP");
  EXPECT_EQ(visit.cell_text(1, 1), "███");
  EXPECT_EQ(visit.cell_foreground(1, 1), 12);
  EXPECT_EQ(visit.text_at(22, 35, 10), "SCORE: 250");
}

TEST(GameFlow, RaisingANewFleetReusesTheRecordWithAFullDay) {
  Visit visit("SYSOP");
  set_up_ruin(visit);
  EXPECT_EQ(visit.play("\r1" + testing::simple_fleet_keys() + "!\r"), 0);

  std::string record = visit.player(1);
  EXPECT_EQ(record.substr(0, 3), "2  ");
  EXPECT_EQ(record.substr(3, 20), "SYSOP               ");
  EXPECT_EQ(Visit::grid_of(record), testing::simple_fleet_grid());
  EXPECT_EQ(Visit::shots_letter_of(record), 'A' + testing::allowance);
  EXPECT_EQ(visit.player(2).substr(3, 3), "BOB");
  EXPECT_EQ(visit.player(3), "");
  // The score stays; a second record for the new fleet is appended.
  EXPECT_EQ(visit.score(1), score_record(3, "SYSOP", 250));
  EXPECT_EQ(visit.score(2), score_record(2, "BOB", 30));
  EXPECT_EQ(visit.score(3), score_record(3, "SYSOP", 0));
}

TEST(GameFlow, RetiringLeavesTheRuinedFleetStored) {
  Visit visit("SYSOP");
  set_up_ruin(visit);
  EXPECT_EQ(visit.play("\r2\r"), 0);
  EXPECT_EQ(Visit::grid_of(visit.player(1)), sunk);
  EXPECT_EQ(visit.read_file("KORVANE.SCR").size(), 72u);
}

TEST(GameFlow, ReturningPlayerKeepsTheShotsLeftToday) {
  struct Case {
    const char* day_key;
    int stored_shots;
    int shots_shown;
  };
  const Case cases[] = {
      {testing::today, 3, 3},           // spent earlier today
      {"031494", 3, testing::allowance},  // a new day
  };
  for (const Case& c : cases) {
    Visit visit("BOB");
    // SYSOP's fleet with 16 hits is still afloat.
    std::string sixteen = grid_string({"55555", "05555", "0555", "0005550", "0000051"});
    visit.write_players({
        player_record("2", "SYSOP", testing::simple_fleet_grid(), testing::today, 10),
        player_record("2", "BOB", sixteen, c.day_key, c.stored_shots),
    });
    EXPECT_EQ(visit.play("\r"), testing::stalled);
    std::string shots = " " + std::to_string(c.shots_shown);
    EXPECT_EQ(visit.text_at(22, 5, 12 + shots.size()), "SHOTS LEFT: " + shots) << c.day_key;
    EXPECT_EQ(visit.text_at(2, 3, 26), "   CHOOSE AN OPPONENT:    ");
    EXPECT_EQ(visit.text_at(21, 35, 11), "Player: BOB");
    EXPECT_EQ(visit.player(2).substr(248, 6), testing::today);
  }
}

TEST(GameFlow, CallerWhoseRecordWasTakenOverKeepsTheOldScore) {
  Visit visit("SYSOP");
  // BOB took over the record; SYSOP still has the score record 2.
  visit.write_players({player_record("1", "BOB", testing::simple_fleet_grid(), testing::today, 10)});
  visit.write_scores({score_record(2, "BOB", 30), score_record(2, "SYSOP", 250)});
  EXPECT_EQ(visit.play("\r" + testing::simple_fleet_keys()), testing::stalled);
  EXPECT_EQ(visit.player(2).substr(3, 5), "SYSOP");
  EXPECT_EQ(visit.score(3), score_record(3, "SYSOP", 0));
  EXPECT_EQ(visit.text_at(22, 35, 10), "SCORE: 250");
}

// A new caller whose cut name another caller's fleet sails under is told the distinct
// name the fleet is stored under, and waits for Enter; the game then goes on under it.
TEST(GameFlow, NewPlayerWithAnothersCutNameIsToldTheDistinctName) {
  Visit visit("ABC_BARTHOLOMEW_JONE");
  visit.door->facts.caller_name = "ABC_Bartholomew_Joney";
  visit.write_players({player_record("1", "ABC_BARTHOLOMEW_JONE", testing::simple_fleet_grid(),
                                     testing::today, 10)});
  visit.write_file("KORVANE.NAM", name_record({"ABC_BARTHOLOMEW_JONE", "ABC_Bartholomew_Jones"}));
  EXPECT_EQ(visit.play("\r" + testing::simple_fleet_keys()), testing::stalled);
  const std::pair<int, std::string> rows[] = {{1, "Another Captain Sails As"},
                                              {2, "  ABC_BARTHOLOMEW_JONE"},
                                              {4, "Your Fleet Sails As"},
                                              {5, "  ABC_BARTHOLOMEW_JO~2"},
                                              {7, "Press [ENTER] to continue..."}};
  for (const auto& [row, text] : rows) EXPECT_EQ(visit.text_at(row, 1, text.size()), text);

  EXPECT_EQ(visit.play("\r"), testing::stalled);
  EXPECT_EQ(visit.text_at(2, 3, 26), "   CHOOSE AN OPPONENT:    ");
  EXPECT_EQ(visit.player(2).substr(3, 20), "ABC_BARTHOLOMEW_JO~2");
  EXPECT_EQ(visit.score(1), score_record(1, "ABC_BARTHOLOMEW_JO~2", 0));
}

}  // namespace
}  // namespace korvane
