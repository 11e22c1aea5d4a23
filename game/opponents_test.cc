#include "game/opponents.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

using testing::player_record;
using testing::Visit;

std::string name_of(int n) { return (n < 10 ? "P0" : "P") + std::to_string(n); }

// Players P01 to Pnn; the caller is P01.
void write_players(Visit& visit, int count) {
  std::vector<std::string> records;
  for (int n = 1; n <= count; ++n)
    records.push_back(player_record(std::to_string(count), name_of(n),
                                    testing::simple_fleet_grid(), testing::today, 10));
  visit.write_players(records);
}

// Rows 4 to 18 where the marker stands.
std::vector<int> marker_rows(const Visit& visit) {
  std::vector<int> rows;
  for (int row = 4; row <= 18; ++row)
    if (visit.text_at(row, 3, 1) == "Φ") rows.push_back(row);
  return rows;
}

TEST(OpponentSelection, PagesAndMarkerLimits) {
  struct Case {
    int players;
    std::string keys;
    int marker_row;
    std::string legend;
    std::vector<std::pair<int, std::string>> names;  // row, name shown there
  };
  const std::string down9 = "222222222", up9 = "888888888";
  const Case cases[] = {
      {15, "", 4, "", {{4, "P01"}, {18, "P15"}}},
      {15, "N", 4, "", {{18, "P15"}}},
      {16, "", 4, "[N]ext Page  ", {{5, "P02"}, {18, "P15"}}},
      {16, "n", 4, "[P]revious Page", {{4, "P16"}, {5, ""}, {18, ""}}},
      {16, "n28", 4, "[P]revious Page", {{4, "P16"}}},
      {16, "nP2", 5, "[N]ext Page  ", {{4, "P01"}, {18, "P15"}}},
      {16, down9 + down9, 18, "[N]ext Page  ", {{17, "P14"}}},
      {7, down9, 10, "", {{10, "P07"}, {11, ""}}},
      {7, down9 + up9, 4, "", {{5, "P02"}, {10, "P07"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players, keys " + c.keys);
    Visit visit("P01");
    write_players(visit, c.players);
    EXPECT_EQ(visit.play("\r" + c.keys), testing::stalled);
    EXPECT_EQ(marker_rows(visit), std::vector<int>{c.marker_row});
    EXPECT_EQ(visit.screen().cell(Row{c.marker_row}, Column{3}).foreground, 12);
    EXPECT_EQ(visit.text_at(19, 1, 33), c.legend + std::string(33 - c.legend.size(), ' '));
    for (const auto& [row, name] : c.names)
      EXPECT_EQ(visit.text_at(row, 5, 20), name + std::string(20 - name.size(), ' '))
          << "row " << row;
  }
}

TEST(OpponentSelection, ScreenLayout) {
  Visit visit("P01");
  write_players(visit, 2);
  EXPECT_EQ(visit.play("\r"), testing::stalled);
  EXPECT_EQ(visit.text_at(2, 3, 26), "   CHOOSE AN OPPONENT:    ");
  EXPECT_EQ(visit.text_at(6, 26, 4), "   ↑");
  EXPECT_EQ(visit.text_at(12, 26, 7), "││ 5 ││");
  EXPECT_EQ(visit.text_at(18, 26, 4), "   ↓");
  EXPECT_EQ(visit.text_at(20, 1, 33), "[8]=UP   [2]=DOWN  [5]=SELECT    ");
}

TEST(OpponentSelection, OwnEntryBringsBackTheOwnFleetOnlyAfterAnOpponent) {
  Visit visit("P02");
  write_players(visit, 2);
  // The own entry (record 2) right away does nothing; then P01 is targeted, the
  // targeting aborted and the own entry chosen.
  EXPECT_EQ(visit.play("\r" "25" "8" "5" "A" "2" "5"), testing::stalled);
  EXPECT_EQ(visit.text_at(21, 35, 11), "Player: P02");
  EXPECT_EQ(visit.cell_text(1, 1), "███");
  EXPECT_EQ(visit.cell_foreground(1, 1), 15);
  EXPECT_EQ(marker_rows(visit), std::vector<int>{4});
}

// A name stored with terminal commands in it (by an older version, by hand) is listed and
// captioned with its control bytes as '_'.
TEST(OpponentSelection, StoredNamesShowTheirControlBytesAsUnderscores) {
  Visit visit("P01");
  const std::string grid = testing::simple_fleet_grid();
  visit.write_players({player_record("2", "P01", grid, testing::today, 10),
                       player_record("2", "EVE\x1b[2J\x1b]0;X\a", grid, testing::today, 10)});
  // EVE targeted, then the targeting aborted: the list is back beside EVE's grid.
  EXPECT_EQ(visit.play("\r" "25" "A"), testing::stalled);
  EXPECT_EQ(visit.text_at(5, 5, 20), "EVE_[2J_]0;X_       ");
  EXPECT_EQ(visit.text_at(21, 35, 23), "Opponent: EVE_[2J_]0;X_");
}

TEST(OpponentSelection, FiveIdleMinutesEndTheVisit) {
  Visit visit("P01");
  write_players(visit, 3);
  visit.sim->set_stall_limit(4 * 3600);
  long start = visit.sim->time();
  EXPECT_EQ(visit.play("\r2"), 6);
  EXPECT_GE(visit.sim->time(), start + 300);
  EXPECT_LE(visit.sim->time(), start + 310);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown |= visit.row(row).find("No input in 5 minutes!  Returning to THE HARBOUR BBS.") !=
             std::string::npos;
  EXPECT_TRUE(shown);
}


// The keys 8, 5 and 2 at column 26: each row's text and the colour code of every drawn
// character (f frame 6, also for rows written in the colour then current; d digit 7;
// c centre 16).
TEST(OpponentSelection, KeypadPictureRowsAndColours) {
  struct PictureRow {
    int row;
    const char* text;
    const char* colours;
  };
  const PictureRow picture[] = {
      {6, "   ↑", "   f"},         {7, "  ┌┴┐", "  fff"},     {8, "  │8│", "  fdf"},
      {9, " ┌┘ └┐", " ff ff"},     {10, "┌┘┌─┐└┐", "ffcccff"}, {11, "│┌┘ └┐│", "fcc ccf"},
      {12, "││ 5 ││", "fc d cf"},  {13, "│└┐ ┌┘│", "fcc ccf"}, {14, "└┐└─┘┌┘", "ffcccff"},
      {15, " └┐ ┌┘", " ff ff"},    {16, "  │2│", "  fdf"},     {17, "  └┬┘", "  fff"},
      {18, "   ↓", "   f"},
  };
  auto code_of = [](char mask) { return mask == 'f' ? 6 : mask == 'd' ? 7 : 16; };

  Visit visit("P01");
  write_players(visit, 2);
  EXPECT_EQ(visit.play("\r"), testing::stalled);
  for (const PictureRow& r : picture) {
    std::string mask = r.colours;
    EXPECT_EQ(visit.text_at(r.row, 26, 8), r.text + std::string(8 - mask.size(), ' '))
        << "row " << r.row;
    for (std::size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == ' ') continue;
      int column = 26 + static_cast<int>(i);
      EXPECT_EQ(visit.screen().cell(Row{r.row}, Column{column}).foreground,
                console_colour_of(code_of(mask[i])).cell_foreground())
          << "row " << r.row << " column " << column;
    }
  }
}

}  // namespace
}  // namespace korvane
