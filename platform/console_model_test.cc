/*
 * Tests the console screen model by driving it through print, cursor moves, tabs, colours and
 * scroll regions, then reading back cells, the cursor position and UTF-8 rows. Each test builds a
 * fresh model; several first label every row with its number through number_rows, so that after
 * scrolling the rows that moved and the rows held fixed below the region can be told apart. Rows
 * are compared with trailing blanks trimmed, since a row always holds 80 characters.
 */
#include "platform/console_model.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

std::string trimmed(std::string text) {
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row trims to
  // an empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string row_of(const ConsoleModel& console, int row) {
  return trimmed(console.row_utf8(Row{row}));
}

// Fills every row with its own number so that scrolling shows which rows moved.
void number_rows(ConsoleModel& console) {
  for (int r = 1; r <= ConsoleModel::rows; ++r) {
    // Each label starts at column 1 of its own row, so row 25 is written without scrolling.
    console.move_to(Row{r}, Column{1});
    console.print("row " + std::to_string(r));
  }
}

TEST(ConsoleModel, PrintsInTheCurrentColourAndAdvances) {
  ConsoleModel console;
  // Yellow on blue is held as foreground 14 on background 1; cells never written keep 7 on 0.
  console.set_colour({DosColour::yellow, DosColour::blue});
  console.print("Hi");
  EXPECT_EQ(row_of(console, 1), "Hi");
  EXPECT_EQ(console.cell(Row{1}, Column{2}), (ConsoleModel::Cell{'i', 14, 1}));
  EXPECT_EQ(console.cell(Row{1}, Column{3}), (ConsoleModel::Cell{' ', 7, 0}));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 3);
}

TEST(ConsoleModel, ControlBytesMoveTheCursor) {
  struct Case {
    const char* text;
    int row, column;
  };
  // Each case starts at row 5, column 1; "abc" leaves column 4, so left gives 3, right 5, up row
  // 4, down row 6, home 1,1, and bell leaves 5,4.
  const Case cases[] = {
      {"abc\x1d", 5, 3},       // 29 left
      {"abc\x1c", 5, 5},       // 28 right
      {"abc\x1e", 4, 4},       // 30 up
      {"abc\x1f", 6, 4},       // 31 down
      {"abc\x0b", 1, 1},       // 11 home
      {"abc\r", 6, 1},         // carriage return starts a new line
      {"abc\n", 6, 1},         // so does line feed
      {"abc\r\n", 7, 1},       // each of them
      {"abc\a", 5, 4},         // bell is ignored
      {"\x1d\x1d", 5, 1},      // left stops at column 1
  };
  for (const auto& c : cases) {
    ConsoleModel console;
    console.move_to(Row{5}, Column{1});
    console.print(c.text);
    EXPECT_EQ(console.row(), c.row) << c.text;
    EXPECT_EQ(console.column(), c.column) << c.text;
  }
}

TEST(ConsoleModel, ArrowBytesAndOtherLowBytesAreGlyphs) {
  ConsoleModel console;
  // Bytes 24, 25, 1 and 127 are not controls here, so each is drawn as its picture and advances
  // the column, ending on 5.
  console.print("\x18\x19\x01\x7f");
  EXPECT_EQ(row_of(console, 1), "↑↓☺⌂");
  EXPECT_EQ(console.column(), 5);
}

TEST(ConsoleModel, FormFeedClearsInTheCurrentColourAndHomes) {
  ConsoleModel console;
  console.print("old text");
  // The colour is set after the old text, so the blanks left by the form feed carry 14 on 1, and
  // "new" leaves the cursor on column 4.
  console.set_colour({DosColour::yellow, DosColour::blue});
  console.move_to(Row{10}, Column{10});
  console.print("\x0cnew");
  EXPECT_EQ(row_of(console, 1), "new");
  EXPECT_EQ(row_of(console, 10), "");
  EXPECT_EQ(console.cell(Row{20}, Column{40}), (ConsoleModel::Cell{' ', 14, 1}));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 4);
}

TEST(ConsoleModel, ClearLeavesTheRowsBelowTheScrollRegion) {
  ConsoleModel console;
  number_rows(console);
  // With the region ending at 23, clear blanks rows 1 to 23 and leaves the labels of 24 and 25.
  console.set_scroll_region(Row{23});
  console.clear();
  EXPECT_EQ(row_of(console, 23), "");
  EXPECT_EQ(row_of(console, 24), "row 24");
  EXPECT_EQ(row_of(console, 25), "row 25");
  EXPECT_EQ(console.row(), 1);
}

TEST(ConsoleModel, EightyCharactersAndALineEndMakeOneLine) {
  ConsoleModel console;
  // 80 glyphs leave the wrap pending, and the line end then goes to row 2 with no blank row in
  // between.
  console.print_line(std::string(80, 'x'));
  console.print("next");
  EXPECT_EQ(row_of(console, 1), std::string(80, 'x'));
  EXPECT_EQ(row_of(console, 2), "next");
  EXPECT_EQ(row_of(console, 3), "");
}

TEST(ConsoleModel, TheWrapWaitsForTheNextGlyph) {
  ConsoleModel console;
  // column() reports 80 while the wrap is pending; the next glyph lands on row 2, leaving column
  // 2.
  console.print(std::string(80, 'x'));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 80);
  console.print("y");
  EXPECT_EQ(row_of(console, 2), "y");
  EXPECT_EQ(console.column(), 2);
}

TEST(ConsoleModel, EraseSequenceAfterTheLastColumnErasesIt) {
  ConsoleModel console;
  // The 80th glyph leaves column 81: left goes to 80, the blank overwrites "z" and leaves 81
  // again, and the second left returns to 80.
  console.print(std::string(79, '.') + "z");
  console.print("\x1d \x1d");
  EXPECT_EQ(row_of(console, 1), std::string(79, '.'));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 80);
}

TEST(ConsoleModel, BottomRightCellNeverScrolls) {
  ConsoleModel console;
  number_rows(console);
  // Row 1 still reading "row 1" shows that nothing scrolled.
  console.move_to(Row{25}, Column{80});
  console.print("#");
  EXPECT_EQ(row_of(console, 1), "row 1");
  EXPECT_EQ(console.cell(Row{25}, Column{80}).character, '#');
  EXPECT_EQ(console.row(), 25);
  EXPECT_EQ(console.column(), 80);
}

TEST(ConsoleModel, ScrollingStaysInsideTheRegion) {
  // For each region end, a new line from its last row scrolls only the region: row 1 gets old row
  // 2, "bottom" moves up one, the new last row is blank in green on red (2 on 4), and rows below
  // keep their labels.
  for (int last : {23, 24, 25}) {
    ConsoleModel console;
    number_rows(console);
    console.set_scroll_region(Row{last});
    console.set_colour({DosColour::green, DosColour::red});
    console.move_to(Row{last}, Column{1});
    console.print_line("bottom");
    EXPECT_EQ(row_of(console, 1), "row 2") << last;
    EXPECT_EQ(row_of(console, last - 1), "bottom") << last;
    EXPECT_EQ(row_of(console, last), "") << last;
    EXPECT_EQ(console.cell(Row{last}, Column{1}), (ConsoleModel::Cell{' ', 2, 4})) << last;
    for (int fixed = last + 1; fixed <= 25; ++fixed)
      EXPECT_EQ(row_of(console, fixed), "row " + std::to_string(fixed)) << last;
    EXPECT_EQ(console.row(), last);
    EXPECT_EQ(console.column(), 1);
  }
}

TEST(ConsoleModel, WrapAtTheRegionsLastRowScrollsOnlyTheRegion) {
  ConsoleModel console;
  number_rows(console);
  console.set_scroll_region(Row{23});
  // "abc" fills columns 78 to 80 and "d" wraps, scrolling the region; "row 23" is 6 characters and
  // 71 blanks bring "abc" to column 78.
  console.move_to(Row{23}, Column{78});
  console.print("abcd");
  EXPECT_EQ(row_of(console, 21), "row 22");
  EXPECT_EQ(row_of(console, 22), "row 23" + std::string(71, ' ') + "abc");
  EXPECT_EQ(row_of(console, 23), "d");
  EXPECT_EQ(row_of(console, 24), "row 24");
}

TEST(ConsoleModel, CursorDownStopsAtTheRegionWithoutScrolling) {
  ConsoleModel console;
  number_rows(console);
  console.set_scroll_region(Row{23});
  console.move_to(Row{23}, Column{1});
  // Two cursor-down bytes on the region's last row leave it there and scroll nothing.
  console.print("\x1f\x1f");
  EXPECT_EQ(console.row(), 23);
  EXPECT_EQ(row_of(console, 1), "row 1");
}

TEST(ConsoleModel, MoveToClampsIntoTheRegionAndTheScreen) {
  struct Case {
    int last_row, row, column, expected_row, expected_column;
  };
  // Each case: region end, requested row and column, expected row and column; row 0 and column 0
  // clamp up to 1, row 30 and column 99 down to 25 and 80.
  const Case cases[] = {
      {23, 25, 1, 23, 1},  {24, 25, 5, 24, 5}, {25, 25, 80, 25, 80},
      {25, 0, 0, 1, 1},    {25, 30, 99, 25, 80},
  };
  for (const auto& c : cases) {
    ConsoleModel console;
    console.set_scroll_region(Row{c.last_row});
    console.move_to(Row{c.row}, Column{c.column});
    EXPECT_EQ(console.row(), c.expected_row);
    EXPECT_EQ(console.column(), c.expected_column);
  }
}

TEST(ConsoleModel, ShrinkingTheRegionPullsTheCursorIntoIt) {
  ConsoleModel console;
  console.move_to(Row{25}, Column{10});
  console.set_scroll_region(Row{23});
  EXPECT_EQ(console.row(), 23);
  EXPECT_EQ(console.column(), 10);
}

TEST(ConsoleModel, TabPadsWithBlanksOrGoesToTheNextRow) {
  ConsoleModel console;
  console.set_colour({DosColour::cyan, DosColour::blue});
  console.print("ab");
  // "ab" leaves column 3, so 7 blanks in cyan on blue (3 on 1) fill columns 3 to 9.
  console.tab_to(Column{10});
  EXPECT_EQ(console.column(), 10);
  EXPECT_EQ(console.cell(Row{1}, Column{9}), (ConsoleModel::Cell{' ', 3, 1}));
  console.print("x");
  // After "x" the cursor is on column 11, past 5, so the tab goes to the next row and pads 4
  // blanks.
  console.tab_to(Column{5});
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 5);
  console.tab_to(Column{5});  // already there: stays
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 5);
  EXPECT_EQ(row_of(console, 1), "ab       x");
}

TEST(ConsoleModel, TabPastTheBottomScrollsTheRegion) {
  ConsoleModel console;
  number_rows(console);
  console.set_scroll_region(Row{24});
  console.move_to(Row{24}, Column{30});
  // The tab needs a new line from the region's last row, so the region scrolls: row 23 now holds
  // old row 24, and row 25 is untouched.
  console.tab_to(Column{3});
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 3);
  EXPECT_EQ(row_of(console, 23), "row 24");
  EXPECT_EQ(row_of(console, 25), "row 25");
}

TEST(ConsoleModel, GenerationCountsChangesOnly) {
  ConsoleModel console;
  auto before = console.generation();
  (void)console.row_utf8(Row{1});
  (void)console.cell(Row{1}, Column{1});
  EXPECT_EQ(console.generation(), before);
  console.print("a");
  EXPECT_GT(console.generation(), before);
  before = console.generation();
  console.show_cursor(false);
  EXPECT_GT(console.generation(), before);
}

TEST(ConsoleModel, BlinkingForegroundIsKeptInTheCell) {
  ConsoleModel console;
  console.set_colour({DosColour::light_red, DosColour::black, true});
  console.print("!");
  // Light red (12) plus the blink bit 16 gives 28.
  EXPECT_EQ(console.cell(Row{1}, Column{1}).foreground, 28);
  EXPECT_THROW((void)console.cell(Row{26}, Column{1}), std::out_of_range);
}

TEST(ConsoleModel, ScreenUtf8ShowsBoxDrawing) {
  ConsoleModel console;
  // These three bytes are box-drawing glyphs, shown as UTF-8 in the 25 rows screen_utf8 returns.
  console.print("\xC9\xCD\xBB");
  const auto screen = console.screen_utf8();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(trimmed(screen[0]), "╔═╗");
}

}  // namespace
}  // namespace korvane
