/*
 * Tests the banner and BBS name builders directly, then uses a Visit to check the drawn top block,
 * a saved score with its status bar, and the exact bytes the status bar sends to a remote caller.
 */
#include "game/main_screen.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"
#include "platform/cp437.h"
#include "platform/modem_register.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

TEST(MainScreen, BbsNameIsCentredInFortyFiveColumns) {
  struct Case {
    std::size_t length;
    std::size_t blanks_before;
  };
  // The blanks before the name are 22 - length / 2, rounded half to even: 13 gives 15.5, which
  // becomes 16; 11 gives 16.5, also 16; 9 gives 17.5, which becomes 18; 45 gives -0.5, which
  // becomes 0.
  const Case cases[] = {{10, 17}, {13, 16}, {11, 16}, {9, 18}, {1, 22}, {0, 22}, {44, 0}, {45, 0}};
  for (const Case& c : cases) {
    std::string name(c.length, 'B');
    std::string line = bbs_name_line(name);
    EXPECT_EQ(line, std::string(c.blanks_before, ' ') + name +
                        std::string(45 - c.blanks_before - c.length, ' '))
        << "length " << c.length;
  }
}

TEST(MainScreen, OverlongBbsNameIsCutToTheBlock) {
  std::string name = std::string(45, 'A') + "XYZ";
  EXPECT_EQ(bbs_name_line(name), std::string(45, 'A'));
}

TEST(MainScreen, BannerLinesAreFortyFiveBoxDrawingColumns) {
  for (const std::string& line : banner_lines()) {
    std::string bytes = cp437(line);
    EXPECT_EQ(bytes.size(), 45u) << line;
    EXPECT_EQ(bytes.find('?'), std::string::npos) << line;
  }
}

TEST(MainScreen, TopBlockAboveTheGrid) {
  testing::Visit visit("SYSOP");
  EXPECT_EQ(visit.play("\r"), testing::stalled);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(visit.text_at(row, 35, 45), banner_lines()[row - 1]);
    // Columns 35 and 79 are the two ends of the 45-column block.
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{35}).background, 7);
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{79}).background, 7);
  }
  // The 15-character name gets 22 - 7.5 = 14.5, which rounds to 14 blanks before it, and 45 - 14 -
  // 15 = 16 blanks after it.
  EXPECT_EQ(visit.text_at(4, 35, 45), std::string(14, ' ') + "THE HARBOUR BBS" + std::string(16, ' '));
  EXPECT_EQ(visit.screen().cell(Row{4}, Column{35}).background, 3);
}

// A shot's save writes the score into the caller's record, then the bar on row 22 shows
// the shots left and the new score.
TEST(MainScreen, SavedScoreShowsInTheGameStatusBar) {
  testing::Visit visit("BOB");
  visit.write_scores({testing::score_record(3, "ANN", 10), testing::score_record(2, "BOB", 20),
                      testing::score_record(3, "CAT", 30)});
  GameState& game = visit.door->game;
  game.score_record = 2;
  game.score = 120;
  game.shots_left_today = 5;
  colour_filling(visit.door->screen);

  save_score_and_show(visit.terminal(), game);

  EXPECT_EQ(visit.score(2), testing::score_record(2, "BOB", 120));
  // Each number has a leading blank. "SHOTS LEFT:  5" fills columns 5 to 18, "SCORE: 120" fills 35
  // to 44 and the key text fills 60 to 76; column 80 lies past the 79-blank fill.
  const std::string bar = "    SHOTS LEFT:  5" + std::string(16, ' ') + "SCORE: 120" +
                          std::string(15, ' ') + "[!] RETURN TO BBS" + std::string(4, ' ');
  ASSERT_EQ(bar.size(), 80u);
  EXPECT_EQ(visit.row(22), bar);
  EXPECT_EQ(visit.screen().cell(Row{22}, Column{1}).background, 4);
  EXPECT_EQ(visit.screen().cell(Row{22}, Column{79}).background, 4);
  EXPECT_EQ(visit.screen().cell(Row{22}, Column{80}).background, 0);
}

TEST(MainScreen, GameStatusBarReachesTheCallerPieceByPiece) {
  testing::Visit visit("ANN");
  DoorState& door = *visit.door;
  colour_filling(door.screen);
  door.facts.local_mode = false;
  door.facts.modem_status_port = 0x3FE;
  // Remote mode, with clear-to-send, data-set-ready and carrier all set, so the output is captured
  // in sim->sent.
  visit.sim->registers[0x3FE] = modem_register::cts | modem_register::dsr | modem_register::carrier;
  door.game.score = 0;
  door.game.shots_left_today = 0;

  draw_game_status_bar(visit.terminal(), door.game);

  // Each piece is a cursor move followed by its text; only the first piece carries the colour
  // sequence, because the later pieces use the colour already in effect.
  EXPECT_EQ(visit.sim->sent, "\x1b[22;1H\x1b[0m\x1b[0;30;41m" + std::string(79, ' ') +
                                 "\x1b[22;60H" + "[!] RETURN TO BBS" + "\x1b[22;35H" + "SCORE: 0" +
                                 "\x1b[22;5H" + "SHOTS LEFT:  0");
}

}  // namespace
}  // namespace korvane
