#include "screens/top_ten.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp437.h"
#include "platform/sim_platform.h"
#include "screens/bulletins.h"
#include "startup/text.h"
#include "store/scratch_directory.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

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
  for (int s = 11; s <= 21; ++s) eleven.push_back({"P" + std::to_string(s), s});
  for (int s = 21; s >= 12; --s) top_of_eleven.push_back("P" + std::to_string(s) + "/" + std::to_string(s));
  const Case cases[] = {
      {"no records", {}, venmarks(10)},
      {"10, 50 and 50",
       {{"ANN", 10}, {"BOB", 50}, {"CAT", 50}},
       joined({"CAT/50", "BOB/50", "ANN/10"}, venmarks(7))},
      {"below the start entries", {{"ANN", 9}, {"BOB", 0}}, venmarks(10)},
      {"scores 11 to 21", eleven, top_of_eleven},
      {"names lose their blanks", {{" DAN X ", 12}}, joined({"DAN X/12"}, venmarks(9))},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(rank_top_ten(scores(c.records))), c.expected) << c.name;
}

TopTen sample_table() { return rank_top_ten(scores({{"ANN", 10}, {"BOB", 50}, {"CAT", 50}})); }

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
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(cp437_to_utf8(lines[i]), plain_bulletin[i]) << "line " << i + 1;
    std::size_t expected_length = i < 3 ? 74 : 75;
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i].size(), expected_length) << "line " << i + 1;
      EXPECT_EQ(lines[i].find('\x1b'), std::string::npos) << "line " << i + 1;
    }
  }
  for (std::size_t i = 7; i < 12; ++i) EXPECT_EQ(lines[i][40], ')') << "line " << i + 1;
}

TEST(Bulletin, AnsiLinesCarryTheColourStringsAroundTheSameText) {
  BulletinColours colours{"<R>", "<W>", "<B>"};
  std::vector<std::string> lines = bulletin_lines(sample_table(), colours);
  ASSERT_EQ(lines.size(), plain_bulletin.size());
  EXPECT_EQ(lines[0], "<R>" + std::string(46, ' ') + "<W>" + cp437("  ╓─╥─┐ ╓──┐ ╥──┐   ─╖  ╓──┐"));
  EXPECT_EQ(lines[6].substr(0, 3), "<B>");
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
  EXPECT_NE(lines[7].find("1234567890123"), std::string::npos);
}

class TopTenFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() + "/BULL");
    door.bulletin_directory = "BULL\\";
    door.plain_bulletin_name = "KORVANE.BBS";
    door.ansi_bulletin_name = "KORVANE.ANS";
  }
  std::string file(const std::string& name) const { return dir.read("BULL/" + name); }
  static std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  ScratchDirectory dir;
  SimPlatform sim{dir.path()};
  DoorState door{sim};
};

TEST_F(TopTenFiles, WritesBothBulletinsEvenForAMonoCaller) {
  dir.write("BULL/KORVANE.BBS", "an older, longer bulletin\r\n");
  mono_filling(door);

  write_bulletins(door, sample_table());

  std::vector<std::string> plain;
  for (const std::string& line : plain_bulletin) plain.push_back(cp437(line));
  EXPECT_EQ(file("KORVANE.BBS"), crlf_lines(plain));

  std::string ansi = file("KORVANE.ANS");
  EXPECT_EQ(ansi.substr(0, 6), "\x1b[2J\r\n");
  const std::string red = "\x1b[0m\x1b[1;31;40m", white = "\x1b[0m\x1b[1;37;40m",
                    blue = "\x1b[0m\x1b[1;34;40m";
  std::vector<std::string> coloured = bulletin_lines(sample_table(), {red, white, blue});
  coloured.insert(coloured.begin(), "\x1b[2J");
  EXPECT_EQ(ansi, crlf_lines(coloured));
  EXPECT_EQ(ansi.substr(6, red.size()), red);
  // The colour filling stays loaded for the closing lines.
  EXPECT_EQ(door.colour_table[17], white);
  EXPECT_EQ(sim.files().open_count(), 0);
}

}  // namespace
}  // namespace korvane
