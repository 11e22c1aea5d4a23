/*
 * Tests the top-ten ranking, the plain and ANSI bulletin text, and a whole top-ten visit on a
 * simulated platform. The ranking cases build records the way the score file stores names,
 * right-justified in 20 columns, and compare name/score lines. The bulletin tests compare
 * bulletin_lines with a fixed CP437 picture, once plain and once with three-character tags as the
 * colour strings. The fixture gives each file test a scratch directory with a BULL subdirectory
 * and a simulated platform. show_top_ten is run to its end and caught as ProcessEnded, and then
 * the console cells, the bytes sent to the caller and the written bulletin files are checked.
 */
#include "screens/top_ten.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/door_state.h"
#include "core/text.h"
#include "platform/cp437.h"
#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "screens/bulletins.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

// Pads each name on the left to 20 columns, the stored form, so the tests also cover trimming.
std::vector<ScoreEntry> scores(const std::vector<std::pair<std::string, double>>& entries) {
  std::vector<ScoreEntry> records;
  for (const auto& [name, score] : entries)
    records.push_back({std::string(20 - name.size(), ' ') + name, score});
  return records;
}

std::vector<std::string> lines_of(const TopTen& table) {
  std::vector<std::string> lines;
  for (const TopTenEntry& entry : table) lines.push_back(entry.name + "/" + entry.score);
  return lines;
}

std::vector<std::string> venmarks(int n) { return std::vector<std::string>(n, "Venmark/10"); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TopTenRanking, PlacesEqualOrHigherScoresAboveEarlierOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> records;
    std::vector<std::string> expected;
  };
  std::vector<std::pair<std::string, double>> eleven;
  std::vector<std::string> top_of_eleven;
  // Scores 11 to 21 in rising order: each new record takes place 1, so after eleven records P21
  // down to P12 remain, and P11, like all the Venmarks, is pushed off.
  for (int s = 11; s <= 21; ++s) eleven.push_back({"P" + std::to_string(s), s});
  for (int s = 21; s >= 12; --s) top_of_eleven.push_back("P" + std::to_string(s) + "/" + std::to_string(s));
  // Scores 9 and 0 stay below every start entry; in the last case the escape, bell and delete
  // bytes each become '_', while the high bytes 0xFF and 0x8E are kept.
  const Case cases[] = {
      {"no records", {}, venmarks(10)},
      {"10, 50 and 50",
       {{"ANN", 10}, {"BOB", 50}, {"CAT", 50}},
       joined({"CAT/50", "BOB/50", "ANN/10"}, venmarks(7))},
      {"below the start entries", {{"ANN", 9}, {"BOB", 0}}, venmarks(10)},
      {"scores 11 to 21", eleven, top_of_eleven},
      {"names lose their blanks", {{" DAN X ", 12}}, joined({"DAN X/12"}, venmarks(9))},
      {"control bytes of a stored name show as '_'",
       {{"EVE\x1b[2J\x1b]0;X\a\x7f", 12}, {"Zo\xff\x8e", 11}},
       joined({"EVE_[2J_]0;X__/12", "Zo\xff\x8e/11"}, venmarks(8))},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(rank_top_ten(scores(c.records))), c.expected) << c.name;
}

// Ranks to CAT 50, BOB 50, ANN 10 and seven Venmarks.
TopTen sample_table() { return rank_top_ten(scores({{"ANN", 10}, {"BOB", 50}, {"CAT", 50}})); }

// The bulletin layout differs from the screen: the logo is indented 4 columns, names are padded to
// 21 and scores right-aligned in 12. So the ')' of places 6 to 10 lines up at index 40, and lines
// are 75 columns except the first three, which are 74. The last line resets colour even in the
// plain file.
const std::vector<std::string> plain_bulletin = {
    "                                                ╓─╥─┐ ╓──┐ ╥──┐   ─╖  ╓──┐",
    "    ╥┌─ ╓──┐ ╥──┐ ╥  ┬ ╓─┐ ╥┐ ┬ ╥─┐               ║   ║  │ ╟──┘    ║  ║  │",
    "    ╟┤  ║  │ ╟─┬┘ ╙┐┌┘ ╟─┤ ║└┐│ ╟─                ╨   ╙──┘ ╨      ─╨─ ╙──┘",
    "    ╨└─ ╙──┘ ╨ ┴   └┘  ╨ ┴ ╨ └┘ ╨─┘            ╥─┐ ╥   ╓─┐ ╥ ┬ ╥─┐ ╥──┐ ╓─┐",
    "                                               ╟─┘ ║   ╟─┤ ╙─┤ ╟─  ╟─┬┘ ╙─┐",
    "                                               ╨   ╨─┘ ╨ ┴ ╙─┘ ╨─┘ ╨ ┴  ╙─┘",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    " 1) CAT                            50  6) Venmark                        10",
    " 2) BOB                            50  7) Venmark                        10",
    " 3) ANN                            10  8) Venmark                        10",
    " 4) Venmark                        10  9) Venmark                        10",
    " 5) Venmark                        10 10) Venmark                        10",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "\x1b[0m",
};

TEST(Bulletin, PlainLinesAreFixedWidthWithoutColour) {
  std::vector<std::string> lines = bulletin_lines(sample_table(), {});
  ASSERT_EQ(lines.size(), plain_bulletin.size());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(cp437_to_utf8(lines[i]), plain_bulletin[i]) << "line " << i + 1;
    EXPECT_EQ(lines[i].size(), i < 3 ? 74u : 75u) << "line " << i + 1;
    EXPECT_EQ(lines[i].find('\x1b'), std::string::npos) << "line " << i + 1;
  }
  EXPECT_EQ(lines.back(), "\x1b[0m");
  // Places 6 to 10 are right-aligned: ' 6)' and '10)' both end at index 40.
  for (std::size_t i = 7; i < 12; ++i) EXPECT_EQ(lines[i][40], ')') << "line " << i + 1;
}

TEST(Bulletin, AnsiLinesCarryTheColourStringsAroundTheSameText) {
  // Three-character tags make the colour strings visible and easy to strip below.
  BulletinColours colours{"<R>", "<W>", "<B>"};
  std::vector<std::string> lines = bulletin_lines(sample_table(), colours);
  ASSERT_EQ(lines.size(), plain_bulletin.size());
  // The 48 leading blanks are split: 46 in the logo colour, then the banner's own two in the name
  // colour.
  EXPECT_EQ(lines[0], "<R>" + std::string(46, ' ') + "<W>" + cp437("  ╓─╥─┐ ╓──┐ ╥──┐   ─╖  ╓──┐"));
  EXPECT_EQ(lines[6].substr(0, 3), "<B>");
  // lines[11] holds places 5 and 10: each place, name and score starts its own colour, with the
  // name padded to 21 columns and the score right-aligned in 12.
  EXPECT_EQ(lines[11], "<R> 5) <W>Venmark" + std::string(14, ' ') + "<B>" + std::string(10, ' ') +
                           "10<R> 10) <W>Venmark" + std::string(14, ' ') + "<B>" +
                           std::string(10, ' ') + "10");
  // Without the colour strings the text is the plain bulletin's.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::string text = lines[i];
    for (const char* tag : {"<R>", "<W>", "<B>"})
      for (std::size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, 3);
    EXPECT_EQ(cp437_to_utf8(text), plain_bulletin[i]) << "line " << i + 1;
  }
}

TEST(Bulletin, LongScoresAreNotCut) {
  TopTen table = sample_table();
  table[0].score = "1234567890123";
  std::vector<std::string> lines = bulletin_lines(table, {});
  // A 13-digit score is wider than the 12-column score field and is kept whole.
  EXPECT_NE(lines[7].find("1234567890123"), std::string::npos);
}

class TopTenFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bulletin directory is given with a DOS backslash, and the files are expected under BULL/
    // of the scratch directory.
    std::filesystem::create_directory(dir.path() + "/BULL");
    door.facts.bulletin_directory = "BULL\\";
    door.facts.plain_bulletin_name = "KORVANE.BBS";
    door.facts.ansi_bulletin_name = "KORVANE.ANS";
  }
  std::string file(const std::string& name) const {
    return read_whole_file(dir.path() + "/BULL/" + name);
  }
  // Every line, the last included, ends in CR LF.
  static std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  // Members are built in this order: the platform needs the scratch path, the door state needs the
  // platform, and the terminal needs the door state.
  ScratchDirectory dir;
  SimPlatform sim{dir.path()};
  DoorState door{sim};
  DoorTerminal door_terminal{door};
};

TEST_F(TopTenFiles, WritesBothBulletinsEvenForAMonoCaller) {
  // A longer file already in place must be replaced whole: the expected content leaves no room for
  // its old tail.
  write_whole_file(dir.path() + "/BULL/KORVANE.BBS", "an older, longer bulletin\r\n");
  mono_filling(door.screen);

  write_bulletins(door.platform, door.facts, door.tally, door.screen, sample_table());

  std::vector<std::string> plain;
  for (const std::string& line : plain_bulletin) plain.push_back(cp437(line));
  EXPECT_EQ(file("KORVANE.BBS"), crlf_lines(plain));

  std::string ansi = file("KORVANE.ANS");
  // The ANSI file opens with a clear-screen line, then the bulletin lines with the red, white and
  // blue SGR strings in place of the tags.
  EXPECT_EQ(ansi.substr(0, 6), "\x1b[2J\r\n");
  const std::string red = "\x1b[0m\x1b[1;31;40m", white = "\x1b[0m\x1b[1;37;40m",
                    blue = "\x1b[0m\x1b[1;34;40m";
  std::vector<std::string> coloured = bulletin_lines(sample_table(), {red, white, blue});
  coloured.insert(coloured.begin(), "\x1b[2J");
  EXPECT_EQ(ansi, crlf_lines(coloured));
  EXPECT_EQ(ansi.substr(6, red.size()), red);
  // The colour filling stays loaded for the closing lines.
  EXPECT_EQ(door.screen.colour_table[17], white);
  // Every file the bulletins opened is closed again.
  EXPECT_EQ(sim.files().open_count(), 0);
}


// On screen the logo starts at column 9, the right half at column 40, and place 10 shows as
// '10)Venmark'; the blank line and the prompt come from the pause.
const std::vector<std::string> top_ten_screen_rows = {
    "                                               ╓─╥─┐ ╓──┐ ╥──┐   ─╖  ╓──┐",
    "        ╥┌─ ╓──┐ ╥──┐ ╥  ┬ ╓─┐ ╥┐ ┬ ╥─┐          ║   ║  │ ╟──┘    ║  ║  │",
    "        ╟┤  ║  │ ╟─┬┘ ╙┐┌┘ ╟─┤ ║└┐│ ╟─           ╨   ╙──┘ ╨      ─╨─ ╙──┘",
    "        ╨└─ ╙──┘ ╨ ┴   └┘  ╨ ┴ ╨ └┘ ╨─┘        ╥─┐ ╥   ╓─┐ ╥ ┬ ╥─┐ ╥──┐ ╓─┐",
    "                                               ╟─┘ ║   ╟─┤ ╙─┤ ╟─  ╟─┬┘ ╙─┐",
    "                                               ╨   ╨─┘ ╨ ┴ ╙─┘ ╨─┘ ╨ ┴  ╙─┘",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    " 1) CAT                 50              6) Venmark             10",
    " 2) BOB                 50              7) Venmark             10",
    " 3) ANN                 10              8) Venmark             10",
    " 4) Venmark             10              9) Venmark             10",
    " 5) Venmark             10              10)Venmark             10",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "",
    "Press [ENTER] to continue...",
};

TEST_F(TopTenFiles, ShowsTheTableWritesTheBulletinsAndEndsTheVisit) {
  // Score records of ANN 10, BOB 50 and CAT 50, right-justified as stored.
  auto score_record = [](const std::string& count, const std::string& name,
                         const std::string& score) {
    // Each record is a 3-column count, a 20-column name and a 13-column score, all
    // right-justified, with no separator between records.
    return std::string(3 - count.size(), ' ') + count + std::string(20 - name.size(), ' ') +
           name + std::string(13 - score.size(), ' ') + score;
  };
  write_whole_file(dir.path() + "/KORVANE.SCR", score_record("3", "ANN", "10") +
                                                score_record("2", "BOB", "50") +
                                                score_record("3", "CAT", "50"));
  colour_filling(door.screen);
  door.facts.local_mode = true;
  door.clock.deadline = 24 * 3600;
  door.facts.bbs_name = "MOON BASE";
  // Enter typed at the console ends the pause.
  sim.type("\r");

  // show_top_ten never returns; the simulated exit throws ProcessEnded, and a return fails the
  // test.
  try {
    show_top_ten(door_terminal.terminal());
    FAIL() << "show_top_ten returned";
  } catch (const ProcessEnded&) {
  }

  for (int row = 1; row <= static_cast<int>(top_ten_screen_rows.size()); ++row)
    EXPECT_EQ(trim_right(sim.console().row_utf8(Row{row})), top_ten_screen_rows[row - 1])
        << "row " << row;
  const ConsoleModel& screen = sim.console();
  EXPECT_EQ(screen.cell(Row{2}, Column{9}).foreground, 12);    // logo: light red
  EXPECT_EQ(screen.cell(Row{1}, Column{48}).foreground, 15);   // banner: bright white
  EXPECT_EQ(screen.cell(Row{7}, Column{1}).foreground, 9);     // bar: light blue
  EXPECT_EQ(screen.cell(Row{12}, Column{41}).foreground, 12);  // place 10
  EXPECT_EQ(screen.cell(Row{12}, Column{44}).foreground, 15);  // its name over the place's blank
  EXPECT_EQ(screen.cell(Row{12}, Column{64}).foreground, 9);

  std::vector<std::string> plain;
  for (const std::string& line : plain_bulletin) plain.push_back(cp437(line));
  EXPECT_EQ(file("KORVANE.BBS"), crlf_lines(plain));
  EXPECT_EQ(file("KORVANE.ANS").substr(0, 6), "\x1b[2J\r\n");
}

TEST_F(TopTenFiles, DrawsTheEntriesColumnByColumnForTheCaller) {
  // A remote caller: the modem status register at this port reports CTS, DSR and carrier.
  door.facts.modem_status_port = 0x3FE;
  sim.registers[0x3FE] = modem_register::cts | modem_register::dsr | modem_register::carrier;
  colour_filling(door.screen);
  door.clock.deadline = 24 * 3600;
  // Enter arrives on the caller's line for the pause.
  sim.receive("\r");

  try {
    show_top_ten(door_terminal.terminal());
  } catch (const ProcessEnded&) {
  }

  const std::string red = "\x1b[0m\x1b[1;31;40m", white = "\x1b[0m\x1b[1;37;40m",
                    blue = "\x1b[0m\x1b[1;34;40m";
  // Each column: its colour once, then a cursor move, the text and a line end per row.
  auto column = [](const std::string& colour, int column, const std::vector<std::string>& texts) {
    // Expected bytes per row: a cursor move to row 7+k at the column, the colour only before the
    // first row since it is unchanged for the other four, then the text and CR LF.
    std::string bytes;
    for (int k = 1; k <= 5; ++k)
      bytes += "\x1b[" + std::to_string(7 + k) + ";" + std::to_string(column) + "H" +
               (k == 1 ? colour : "") + texts[static_cast<std::size_t>(k - 1)] + "\r\n";
    return bytes;
  };
  std::vector<std::string> five_venmarks(5, "Venmark"), five_tens(5, "10");
  // The six columns must go out back to back in draw order: places, names and scores on the left,
  // then on the right.
  EXPECT_NE(sim.sent.find(column(red, 1, {" 1) ", " 2) ", " 3) ", " 4) ", " 5) "}) +
                          column(white, 5, five_venmarks) + column(blue, 25, five_tens) +
                          column(red, 40, {" 6) ", " 7) ", " 8) ", " 9) ", " 10) "}) +
                          column(white, 44, five_venmarks) + column(blue, 64, five_tens)),
            std::string::npos);
  // The closing bar is placed at row 13, column 1.
  EXPECT_NE(sim.sent.find("\x1b[13;1H"), std::string::npos);
}

}  // namespace
}  // namespace korvane
