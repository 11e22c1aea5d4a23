#include "game/grid_display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/visit_fixture.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

using testing::grid_string;
using testing::player_record;
using testing::Visit;

TEST(GridDisplay, CellsMapToThreeColumnsFromColumn35) {
  EXPECT_EQ(screen_row_of(1), 5);
  EXPECT_EQ(screen_column_of(1), 35);
  EXPECT_EQ(screen_row_of(15), 19);
  EXPECT_EQ(screen_column_of(15), 77);
  EXPECT_EQ(std::strlen(credit_line), 45u);
}

TEST(GridDisplay, ShipsUnderThePassingCursorStayVisibleDuringPlacement) {
  Visit visit("SYSOP");
  // Carrier along row 1; the cursor then passes back over it.
  EXPECT_EQ(visit.play("\r56" "4444"), testing::stalled);
  for (int k = 2; k <= 5; ++k) {
    EXPECT_EQ(visit.cell_text(1, k), "███") << k;
    EXPECT_EQ(visit.cell_foreground(1, k), 15) << k;
  }
  EXPECT_EQ(visit.cursor_cells(), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(GridDisplay, TargetingCursorRestoresWaterMissAndHit) {
  Visit visit("BOB");
  visit.write_players({
      player_record("2", "SYSOP", grid_string({"01251"}), testing::today, 10),
      player_record("2", "BOB", testing::simple_fleet_grid(), testing::today, 10),
  });
  EXPECT_EQ(visit.play("\r5" "6666"), testing::stalled);
  struct Case {
    int column;
    const char* glyph;
    int foreground;
  };
  const Case cases[] = {
      {1, "▒▒▒", 1},   // water
      {2, "▒▒▒", 1},   // an unhit ship shows as water
      {3, "░░░", 15},  // miss
      {4, "███", 12},  // hit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visit.cell_text(1, c.column), c.glyph) << c.column;
    EXPECT_EQ(visit.cell_foreground(1, c.column), c.foreground) << c.column;
  }
  EXPECT_EQ(visit.cursor_cells(), (std::vector<std::pair<int, int>>{{1, 5}}));
}

TEST(GridDisplay, FrameCreditAndPlacedFleet) {
  Visit visit("SYSOP");
  EXPECT_EQ(visit.play("\r" + testing::simple_fleet_keys()), testing::stalled);
  std::string water_row;
  for (int k = 0; k < 45; ++k) water_row += "▒";
  EXPECT_EQ(visit.text_at(19, 35, 45), water_row);
  EXPECT_EQ(visit.text_at(20, 35, 45), credit_line);
  EXPECT_EQ(visit.screen().cell(Row{20}, Column{35}).foreground, 1);
  EXPECT_EQ(visit.screen().cell(Row{20}, Column{35}).background, 3);
  // The new fleet stays on the grid after placement.
  int ship_cells = 0;
  for (int r = 1; r <= 15; ++r)
    for (int k = 1; k <= 15; ++k)
      if (visit.cell_text(r, k) == "███" && visit.cell_foreground(r, k) == 15) ++ship_cells;
  EXPECT_EQ(ship_cells, 17);
}


// The compass drawn while placing and targeting: each row's text at its column and the
// colour code of every drawn character (f frame 6, d digit 7, c centre 16); then the
// daily step removes exactly what was drawn.
TEST(GridDisplay, DirectionLegendPictureAndItsRemoval) {
  struct PictureRow {
    int row, column;
    const char* text;
    const char* colours;
  };
  const PictureRow picture[] = {
      {9, 16, "↑", "f"},
      {10, 15, "┌┴┐", "fff"},
      {11, 15, "│8│", "fdf"},
      {12, 11, "7  ┌┘ └┐  9", "d  ff ff  d"},
      {13, 13, "┌┘┌─┐└┐", "ffcccff"},
      {14, 10, "┌──┘┌┘ └┐└──┐", "ffffcc ccffff"},
      {15, 8, "<─┤ 4 │ 5 │ 6 ├─>", "fff d c d c d fff"},
      {16, 10, "└──┐└┐ ┌┘┌──┘", "ffffcc ccffff"},
      {17, 13, "└┐└─┘┌┘", "ffcccff"},
      {18, 11, "1  └┐ ┌┘  3", "d  ff ff  d"},
      {19, 15, "│2│", "fdf"},
      {20, 15, "└┬┘", "fff"},
      {21, 16, "↓", "f"},
  };
  auto code_of = [](char mask) { return mask == 'f' ? 6 : mask == 'd' ? 7 : 16; };

  Visit visit("SYSOP");
  EXPECT_EQ(visit.play("\r"), testing::stalled);
  for (const PictureRow& r : picture) {
    std::string mask = r.colours;
    std::string expected = std::string(r.column - 1, ' ') + r.text;
    std::size_t shown = r.column - 1 + mask.size();
    EXPECT_EQ(visit.text_at(r.row, 1, 34), expected + std::string(34 - shown, ' '))
        << "row " << r.row;
    for (std::size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == ' ') continue;
      int column = r.column + static_cast<int>(i);
      EXPECT_EQ(visit.screen().cell(Row{r.row}, Column{column}).foreground,
                console_colour_of(code_of(mask[i])).cell_foreground())
          << "row " << r.row << " column " << column;
    }
  }

  // Once the fleet is placed the daily step clears the picture; the selection screen
  // draws nothing left of column 26 on these rows but the names and row 20's keys.
  Visit placed("SYSOP");
  EXPECT_EQ(placed.play("\r" + testing::simple_fleet_keys()), testing::stalled);
  for (const PictureRow& r : picture) {
    if (r.row == 20) continue;
    EXPECT_EQ(placed.text_at(r.row, 1, 25), std::string(25, ' ')) << "row " << r.row;
  }
}

}  // namespace
}  // namespace korvane
