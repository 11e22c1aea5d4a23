#include "game/main_screen.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"
#include "platform/cp437.h"

namespace korvane {
namespace {

TEST(MainScreen, BbsNameIsCentredInFortyFiveColumns) {
  struct Case {
    std::size_t length;
    std::size_t blanks_before;
  };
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
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{35}).background, 7);
    EXPECT_EQ(visit.screen().cell(Row{row}, Column{79}).background, 7);
  }
  EXPECT_EQ(visit.text_at(4, 35, 45), std::string(14, ' ') + "THE HARBOUR BBS" + std::string(16, ' '));
  EXPECT_EQ(visit.screen().cell(Row{4}, Column{35}).background, 3);
}

}  // namespace
}  // namespace korvane
