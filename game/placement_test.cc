#include "game/placement.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"
#include "store/player_file.h"

namespace korvane {
namespace {

using testing::moves;
using testing::Visit;

TEST(Placement, DirectionAcceptedOnlyOnTheGridAndOverWater) {
  // A cruiser on the diagonal (5,5)-(7,7) and a carrier on row 10, columns 3 to 7.
  Grid grid;
  for (int i = 0; i < 3; ++i) grid.at(5 + i, 5 + i) = Cell::ship;
  for (int k = 3; k <= 7; ++k) grid.at(10, k) = Cell::ship;
  struct Case {
    int row, column, length;
    const char* key;
    bool accepted;
    const char* why;
  };
  const Case cases[] = {
      {1, 1, 5, "6", true, "corner, right"},
      {1, 1, 5, "8", false, "corner, up"},
      {11, 1, 5, "2", true, "down from row 11 ends on 15"},
      {12, 1, 5, "2", false, "down from row 12 leaves the grid"},
      {3, 15, 2, "6", false, "gun boat at column 15, right"},
      {3, 15, 2, "4", true, "gun boat at column 15, left"},
      {5, 7, 3, "1", false, "crosses the cruiser's middle cell"},
      {5, 6, 3, "1", true, "passes between the cruiser's cells"},
      {8, 5, 4, "2", false, "runs into the carrier"},
      {9, 3, 4, "6", true, "touches the carrier along its side"},
      {11, 8, 4, "3", true, "touches the carrier's end at a corner"},
      {8, 8, 3, "5", false, "5 is no direction"},
      {8, 8, 3, "0", false, "0 is no direction"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(direction_accepted(grid, c.row, c.column, c.length, c.key), c.accepted) << c.why;
}

TEST(PlacementVisit, NewPlayerPlacesFiveShipsAndLeaves) {
  Visit visit("SYSOP");
  EXPECT_EQ(visit.play("\r" + testing::simple_fleet_keys() + "!\r"), 0);

  std::string record = visit.player(1);
  ASSERT_EQ(record.size(), 255u);
  EXPECT_EQ(record.substr(0, 3), "  1");
  EXPECT_EQ(record.substr(3, 20), "SYSOP               ");
  EXPECT_EQ(Visit::grid_of(record), testing::simple_fleet_grid());
  EXPECT_EQ(record.substr(248, 6), testing::today);
  EXPECT_EQ(Visit::shots_letter_of(record), 'A' + testing::allowance);
  EXPECT_EQ(visit.player(2), "");

  EXPECT_EQ(visit.read_file("KORVANE.SCR"), testing::score_record(1, "SYSOP", 0));
}

TEST(PlacementVisit, RefusedLocksAndDirectionsAreIgnored) {
  Visit visit("SYSOP");
  std::string keys = "\r";
  // Carrier at the corner: every direction off the grid is refused, "!" means nothing
  // in the direction stage, then down is accepted (rows 1 to 5 of column 1).
  keys += "5" "14789" "!" "2";
  // Battleship: a lock on the carrier is refused, a line across the carrier is refused,
  // 5 unlocks, and a line touching the carrier is accepted (column 2, rows 1 to 4).
  keys += moves(5, 1, 3, 1) + "5" + moves(3, 1, 3, 4) + "5" "4" "5" + moves(3, 4, 1, 2) + "5" "2";
  // Submarine on the diagonal (5,5)-(7,7).
  keys += moves(4, 2, 5, 5) + "5" "3";
  // Cruiser: crossing the submarine's middle cell is refused; from (5,6) down-left it
  // passes between the submarine's cells and is accepted.
  keys += moves(7, 7, 5, 7) + "5" "1" "5" + moves(5, 7, 5, 6) + "5" "1";
  // Gun boat at column 15: right is refused, left accepted.
  keys += moves(7, 4, 1, 15) + "5" "6" "4";
  EXPECT_EQ(visit.play(keys + "!\r"), 0);

  Grid expected;
  for (int r = 1; r <= 5; ++r) expected.at(r, 1) = Cell::ship;
  for (int r = 1; r <= 4; ++r) expected.at(r, 2) = Cell::ship;
  for (int i = 0; i < 3; ++i) expected.at(5 + i, 5 + i) = Cell::ship;
  for (int i = 0; i < 3; ++i) expected.at(5 + i, 6 - i) = Cell::ship;
  expected.at(1, 15) = expected.at(1, 14) = Cell::ship;
  EXPECT_EQ(Visit::grid_of(visit.player(1)), encode_grid(expected));
}

TEST(PlacementVisit, LeavingDuringPlacementStoresNothing) {
  Visit visit("SYSOP");
  // The carrier is placed, then the caller leaves while positioning the battleship.
  EXPECT_EQ(visit.play("\r56!\r"), 0);
  EXPECT_EQ(visit.read_file("KORVANE.PLR"), "");
  EXPECT_EQ(visit.read_file("KORVANE.SCR"), "");
}

TEST(PlacementVisit, StagesShowTheirPromptsAndTheShipName) {
  Visit visit("SYSOP");
  // The carrier placed, the battleship locked: the visit ends idle in the direction stage.
  EXPECT_EQ(visit.play("\r56" + moves(1, 5, 3, 5) + "5"), testing::stalled);
  EXPECT_EQ(visit.text_at(3, 5, 20), "Please Position Your");
  EXPECT_EQ(visit.text_at(5, 8, 14), "BATTLESHIP (4)");
  EXPECT_EQ(visit.text_at(7, 1, 33), "  Place It In Which Direction?   ");
  EXPECT_EQ(visit.text_at(8, 1, 33), "[1]-[9] Direct Ship [5] To Unlock");
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(visit.cell_text(1, k), "███") << k;
    EXPECT_EQ(visit.cell_foreground(1, k), 15) << k;
  }
  // The legend's centre key.
  EXPECT_EQ(visit.text_at(15, 8, 17), "<─┤ 4 │ 5 │ 6 ├─>");
}

}  // namespace
}  // namespace korvane
