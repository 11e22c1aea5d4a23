#include "game/targeting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/visit_fixture.h"
#include "platform/modem_register.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

using testing::grid_string;
using testing::player_record;
using testing::score_record;
using testing::Visit;

// SYSOP's fleet in record 1 has 15 hits and two ship cells left, at (1,4) and (1,5).
const std::string nearly_sunk = grid_string({"55511", "55555", "5555555"});

// BOB (record 2) fires at SYSOP (record 1) with the given shots left today.
void set_up_battle(Visit& visit, int shots, const std::string& caller = "BOB") {
  visit.write_players({
      player_record("2", "SYSOP", nearly_sunk, testing::today, 10),
      player_record("2", caller, testing::simple_fleet_grid(), testing::today, shots),
  });
  visit.write_scores({score_record(2, "SYSOP", 0), score_record(2, caller, 0)});
}

TEST(Targeting, MissHitAndTheSeventeenthHit) {
  Visit visit("BOB");
  set_up_battle(visit, 10);
  std::string keys = "\r5";   // choose SYSOP, the marker's first record
  keys += "5";                // the cursor starts on (1,1), already hit: costs nothing
  keys += "2222" "5";         // miss at (5,1)
  keys += "8888" "666" "5";   // hit at (1,4)
  keys += "a" "5";            // abort, then the same opponent again
  keys += "6" "5";            // the seventeenth hit at (1,5)
  keys += "5" "222" "5";      // again on the hit, then water at (4,5): nothing
  EXPECT_EQ(visit.play(keys), testing::stalled);

  std::string target = Visit::grid_of(visit.player(1));
  EXPECT_EQ(target, grid_string({"55555", "55555", "5555555", "", "2"}));
  EXPECT_EQ(std::count(target.begin(), target.end(), '5'), 17);
  EXPECT_EQ(Visit::shots_letter_of(visit.player(2)), 'A' + 7);
  EXPECT_EQ(visit.score(2), score_record(2, "BOB", 120));
  // The visit's counts for its line in the visit log, also as kept for a signal's line.
  EXPECT_EQ(visit.door->tally.shots_fired, 3);
  EXPECT_EQ(visit.door->tally.hits_scored, 2);
  EXPECT_EQ(visit.door->tally.points_gained, 120);
  const SimPlatform::KeptVisit& kept = visit.sim->kept_visit;
  EXPECT_EQ(kept.log_name, "KORVANE.LOG");
  EXPECT_EQ(kept.name, "BOB");
  EXPECT_EQ((std::vector<long long>{kept.shots_fired, kept.hits_scored, kept.points_gained}),
            (std::vector<long long>{3, 2, 120}));

  EXPECT_EQ(visit.text_at(2, 1, 33), " The Opponent You Have Selected  ");
  EXPECT_EQ(visit.text_at(3, 1, 33), " Has Had Their Entire Fleet      ");
  EXPECT_EQ(visit.text_at(4, 1, 33), " Destroyed.                      ");
  EXPECT_EQ(visit.text_at(5, 1, 33), " Please Select Another...        ");
  EXPECT_EQ(visit.text_at(6, 1, 33), " [A] Abort This Target, Return   ");
  for (int row = 2; row <= 5; ++row)
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{2}).foreground,
              console_colour_of(row == 5 ? 16 : 14).cell_foreground())
        << "row " << row;
  EXPECT_EQ(visit.text_at(22, 5, 14), "SHOTS LEFT:  7");
  EXPECT_EQ(visit.text_at(22, 35, 10), "SCORE: 120");
  EXPECT_EQ(visit.cell_text(5, 1), "░░░");
  EXPECT_EQ(visit.cell_text(1, 4), "███");
  EXPECT_EQ(visit.cell_foreground(1, 4), 12);
}

TEST(Targeting, OutOfTurnsAfterTheLastShot) {
  Visit visit("BOB");
  set_up_battle(visit, 1);
  EXPECT_EQ(visit.play("\r5" "2222" "5" "2" "5"), testing::stalled);

  EXPECT_EQ(Visit::grid_of(visit.player(1)), grid_string({"55511", "55555", "5555555", "", "2"}));
  EXPECT_EQ(Visit::shots_letter_of(visit.player(2)), 'A');
  EXPECT_EQ(visit.text_at(5, 1, 33), " [5] OUT OF TURNS                ");
  EXPECT_EQ(visit.screen().cell(Row{5}, Column{6}).foreground, 12 + 16);  // blinking light red
  EXPECT_EQ(visit.text_at(22, 5, 14), "SHOTS LEFT:  0");
}

TEST(Targeting, PanelWhileAimingAtAFleetAfloat) {
  Visit visit("BOB");
  set_up_battle(visit, 10);
  EXPECT_EQ(visit.play("\r5"), testing::stalled);
  EXPECT_EQ(visit.text_at(2, 1, 33), " Position Your Targeting System  ");
  EXPECT_EQ(visit.text_at(3, 1, 33), " On The Korvane Using The Cursor ");
  EXPECT_EQ(visit.text_at(4, 1, 33), " Pad [1]-[9].                    ");
  EXPECT_EQ(visit.text_at(5, 1, 33), " [5] Open Fire                   ");
  EXPECT_EQ(visit.text_at(7, 1, 33), "     To Grid Opponent Selection  ");
  // Colour codes: row, column, code.
  const int colours[][3] = {{2, 2, 17}, {4, 2, 17}, {5, 2, 13}, {5, 6, 14},
                            {6, 2, 13}, {6, 6, 2},  {7, 6, 2}};
  for (const auto& [row, column, code] : colours)
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{column}).foreground,
              console_colour_of(code).cell_foreground())
        << "row " << row << " column " << column;
  EXPECT_EQ(visit.text_at(21, 35, 45), "Opponent: SYSOP" + std::string(30, ' '));
  // The opponent's view hides the two ship cells left.
  EXPECT_EQ(visit.cell_text(1, 5), "▒▒▒");
  EXPECT_EQ(visit.cell_foreground(1, 5), 1);
}

TEST(Targeting, AbortClearsThePanelAndLegendAndShowsTheList) {
  Visit visit("BOB");
  set_up_battle(visit, 10);
  EXPECT_EQ(visit.play("\r5" "2222" "5" "A"), testing::stalled);
  EXPECT_EQ(visit.text_at(2, 3, 26), "   CHOOSE AN OPPONENT:    ");
  EXPECT_EQ(visit.text_at(3, 1, 33), std::string(33, ' '));
  for (int row = 7; row <= 18; ++row)
    EXPECT_EQ(visit.text_at(row, 1, 25), std::string(25, ' ')) << "row " << row;
  EXPECT_EQ(visit.text_at(4, 3, 1), "Φ");
  // The target stays on the right.
  EXPECT_EQ(visit.text_at(21, 35, 15), "Opponent: SYSOP");
  EXPECT_EQ(visit.cell_text(5, 1), "░░░");
}

TEST(Targeting, TildeGrantsFiftyShotsOnlyToTheBonusName) {
  struct Case {
    const char* caller;
    const char* bonus_name;  // nullptr: none given, as the door starts
    int shots_after_one_shot;
  };
  const Case cases[] = {
      // Without --bonus-name nobody gets the grant, whatever name the caller signs up as.
      {"REVU DOVARAV", nullptr, 9},
      {"REVU DOVARAV", "REVU DOVARAV", 49},
      {"REVU DOVARAV", "", 9},
      {"BOB", "REVU DOVARAV", 9},
      {"BOB", "BOB", 49},
      {"", "", 9},  // a nameless caller never matches the switched-off grant
  };
  for (const Case& c : cases) {
    Visit visit(c.caller);
    set_up_battle(visit, 10, c.caller);
    if (c.bonus_name != nullptr) visit.door->facts.bonus_name = c.bonus_name;
    const std::string bonus_name = c.bonus_name != nullptr ? c.bonus_name : "(none given)";
    EXPECT_EQ(visit.play("\r5" "~" "2222" "5"), testing::stalled);
    EXPECT_EQ(Visit::shots_letter_of(visit.player(2)), 'A' + c.shots_after_one_shot)
        << c.caller << " / " << bonus_name;
    std::string shots = " " + std::to_string(c.shots_after_one_shot);
    EXPECT_EQ(visit.text_at(22, 5, 12 + shots.size()), "SHOTS LEFT: " + shots) << c.caller;
  }
}

TEST(Targeting, ChoosingTheSameOpponentAgainKeepsTheGridInMemoryUntilTheNextShot) {
  Visit visit("BOB");
  set_up_battle(visit, 10);
  // While the caller is back on the list, someone else's miss at (6,1) reaches the file.
  std::string with_other_miss = grid_string({"55511", "55555", "5555555", "", "2", "2"});
  HotKeys& keys = visit.sim->hot_keys();
  keys.bind(HotKeys::function(scan::f1), [&] {
    visit.write_players({player_record("2", "SYSOP", with_other_miss, testing::today, 10),
                         visit.player(2)});
  });
  keys.arm(HotKeys::function(scan::f1), true);
  std::string shown_before_the_shot;
  keys.bind(HotKeys::function(scan::f2), [&] { shown_before_the_shot = visit.cell_text(6, 1); });
  keys.arm(HotKeys::function(scan::f2), true);
  visit.sim->type("\r5" "2222" "5" "A");
  visit.sim->press_function_key(scan::f1);
  visit.sim->type("5");
  visit.sim->press_function_key(scan::f2);
  EXPECT_EQ(visit.play("22" "5"), testing::stalled);

  // Choosing the same fleet again does not read the file...
  EXPECT_EQ(shown_before_the_shot, "▒▒▒");
  // ...but the next shot is stored into the grid as the file holds it, and the screen
  // then shows the other miss too.
  EXPECT_EQ(Visit::grid_of(visit.player(1)),
            grid_string({"55511", "55555", "5555555", "", "2", "2", "2"}));
  EXPECT_EQ(visit.cell_text(6, 1), "░░░");
  EXPECT_EQ(Visit::shots_letter_of(visit.player(2)), 'A' + 8);
}

// Another node's shots reach the file after the caller's door read SYSOP's fleet (15 hits,
// ship cells left at (1,4) and (1,5)) and before the caller fires: the shot is judged by
// the file, and the screen shows the fleet as the file holds it.
TEST(Targeting, ShotsOfAnotherNodeMeanwhileCountAsTheFileHoldsThem) {
  struct Case {
    const char* name;
    std::string other_nodes_grid;
    std::string keys;  // from (1,1), ending with the shot
    std::string stored_grid;
    long score;
    int shots_left;
    const char* panel_row_2;
  };
  const std::string hit_on_4 = grid_string({"55551", "55555", "5555555002"});
  const std::string sunk = grid_string({"55555", "55555", "5555555002"});
  const std::string aiming = " Position Your Targeting System  ";
  const std::string destroyed = " The Opponent You Have Selected  ";
  const Case cases[] = {
      {"the cell was hit meanwhile: nothing charged", hit_on_4, "666" "5", hit_on_4, 0, 10,
       aiming.c_str()},
      {"the last hit after another node's", hit_on_4, "6666" "5", sunk, 110, 9,
       destroyed.c_str()},
      {"the fleet was sunk meanwhile", sunk, "2222" "5", sunk, 0, 10, destroyed.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visit visit("BOB");
    set_up_battle(visit, 10);
    HotKeys& keys = visit.sim->hot_keys();
    keys.bind(HotKeys::function(scan::f1), [&] {
      visit.write_players({player_record("2", "SYSOP", c.other_nodes_grid, testing::today, 10),
                           visit.player(2)});
    });
    keys.arm(HotKeys::function(scan::f1), true);
    // The other node's shots come once the cursor has moved, after SYSOP's fleet was read.
    visit.sim->type("\r5" + c.keys.substr(0, 1));
    visit.sim->press_function_key(scan::f1);
    EXPECT_EQ(visit.play(c.keys.substr(1)), testing::stalled);

    EXPECT_EQ(Visit::grid_of(visit.player(1)), c.stored_grid);
    EXPECT_EQ(visit.score(2), score_record(2, "BOB", c.score));
    EXPECT_EQ(Visit::shots_letter_of(visit.player(2)), 'A' + c.shots_left);
    // Only what this visit stored counts as its own.
    EXPECT_EQ(visit.door->tally.shots_fired, 10 - c.shots_left);
    EXPECT_EQ(visit.door->tally.hits_scored, c.score > 0 ? 1 : 0);
    EXPECT_EQ(visit.door->tally.points_gained, c.score);
    EXPECT_EQ(visit.text_at(2, 1, 33), c.panel_row_2);
    EXPECT_EQ(visit.cell_text(1, 4), "███");
    EXPECT_EQ(visit.cell_foreground(1, 4), 12);
    EXPECT_EQ(visit.cell_text(3, 10), "░░░");
  }
}

TEST(Targeting, RemoteCallerFiresThroughTheModem) {
  Visit visit("BOB");
  set_up_battle(visit, 10);
  constexpr std::uint16_t status_port = 0x3FE;
  visit.door->facts.local_mode = false;
  visit.door->facts.modem_status_port = status_port;
  visit.door->facts.modem_control_port = 0x3FC;
  visit.sim->registers[status_port] = modem_register::cts | modem_register::carrier;
  visit.sim->open_serial("COM1:2400,N,8,1");
  visit.sim->receive("\r5" "2222" "5");
  EXPECT_EQ(visit.play(""), testing::stalled);

  EXPECT_EQ(Visit::grid_of(visit.player(1)), grid_string({"55511", "55555", "5555555", "", "2"}));
  // The miss at (5,1): cursor to row 9, column 35, bright white, the light shade, line end.
  EXPECT_NE(visit.sim->sent.find("\x1b[9;35H\x1b[0m\x1b[1;37;40m\xB0\xB0\xB0\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane
