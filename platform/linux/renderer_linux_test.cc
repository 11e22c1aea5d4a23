#include "platform/linux/renderer_linux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(TerminalRenderer, CellColoursOnTerminalsOf16And8AndNoColours) {
  struct Case {
    int foreground, background, colours, pairs;
    CellStyle expected;
  };
  const Case cases[] = {
      // 16 colours: one pair per PC foreground and background; the PC order (blue 1,
      // red 4, brown 6) differs from the terminal's (red 1, yellow 3, blue 4).
      {7, 0, 256, 65536, {1 + 7 * 16 + 0, 7, 0, false, false, false}},
      {14, 1, 256, 65536, {1 + 14 * 16 + 1, 11, 4, false, false, false}},
      {6, 4, 256, 65536, {1 + 6 * 16 + 4, 3, 1, false, false, false}},
      {0, 15, 16, 65536, {1 + 0 * 16 + 15, 0, 15, false, false, false}},
      {28, 0, 256, 65536, {1 + 12 * 16 + 0, 9, 0, false, true, false}},
      // 8 colours: bright foregrounds bold, bright backgrounds as their base colour.
      {14, 1, 8, 64 + 1, {1 + 6 * 8 + 1, 3, 4, true, false, false}},
      {0, 15, 8, 65, {1 + 0 * 8 + 7, 0, 7, false, false, false}},
      {28, 0, 8, 65, {1 + 4 * 8 + 0, 1, 0, true, true, false}},
      {3, 0, 256, 64 + 1, {1 + 3 * 8 + 0, 6, 0, false, false, false}},  // too few pairs
      // No colours: a coloured background shows reversed.
      {15, 0, 0, 0, {0, 0, 0, true, false, false}},
      {0, 7, 0, 0, {0, 0, 0, false, false, true}},
  };
  for (const auto& c : cases) {
    const ConsoleModel::Cell cell{'x', static_cast<std::uint8_t>(c.foreground),
                                  static_cast<std::uint8_t>(c.background)};
    const CellStyle style = cell_style(cell, c.colours, c.pairs);
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background) +
                 " with " + std::to_string(c.colours) + " colours");
    EXPECT_EQ(style.pair, c.expected.pair);
    EXPECT_EQ(style.foreground, c.expected.foreground);
    EXPECT_EQ(style.background, c.expected.background);
    EXPECT_EQ(style.bold, c.expected.bold);
    EXPECT_EQ(style.blink, c.expected.blink);
    EXPECT_EQ(style.reverse, c.expected.reverse);
  }
}

std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The notice names both sizes, fits the terminal it is shown on (words wider than the
// terminal cut), and loses no word while the rows suffice: it cuts only its end.
TEST(TerminalRenderer, SizeNoticeFitsTheTerminalItIsShownOn) {
  EXPECT_EQ(size_notice(80, 23),
            (std::vector<std::string>{
                "The sysop's console needs a terminal of at least 80x24; this one is 80x23.",
                "Enlarge the window to see it. The visit goes on meanwhile."}));
  struct Case {
    int columns, rows;
  };
  const Case cases[] = {{79, 25}, {60, 20}, {20, 23}, {6, 40}, {40, 2}, {1, 3}, {0, 0}, {-3, -1}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(size);
    const std::string text = "The sysop's console needs a terminal of at least 80x24; this one is " +
                             size + ". Enlarge the window to see it. The visit goes on meanwhile.";
    const std::vector<std::string> lines = size_notice(c.columns, c.rows);
    EXPECT_LE(static_cast<int>(lines.size()), std::max(c.rows, 0));
    std::string shown;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), std::max(c.columns, 1)) << line;
      shown += line;
    }
    if (static_cast<int>(lines.size()) < c.rows)
      EXPECT_EQ(without_blanks(shown), without_blanks(text));
    else
      EXPECT_EQ(without_blanks(text).rfind(without_blanks(shown), 0), 0u) << shown;
  }
}

// A terminal a row short shows the caller's picture, or the caller's rows and the first
// status line while the sysop's status lines hold the bottom; taller ones show every row.
TEST(TerminalRenderer, ShownRowsOnTerminalsOfEachHeight) {
  const auto lines = [](int count) {
    ConsoleModel console;
    for (int i = 1; i <= count; ++i) console.print_line("line " + std::to_string(i));
    return console;
  };
  const auto status_lines = [] {
    ConsoleModel console;
    console.set_scroll_region(Row{25});
    console.move_to(Row{24}, Column{2});
    console.print("SYSOP");
    console.move_to(Row{25}, Column{2});
    console.print("[Alt-D]=Drop to DOS");
    console.set_scroll_region(Row{23});
    console.move_to(Row{1}, Column{1});
    return console;
  };
  const auto cleared_after_scrolling = [&] {
    ConsoleModel console = lines(30);
    console.clear();
    return console;
  };
  const auto blanks_in_colour_at_the_bottom = [] {
    ConsoleModel console;
    console.set_colour({DosColour::yellow, DosColour::blue});
    console.clear();
    return console;
  };
  struct Case {
    const char* name;
    ConsoleModel console;
    int terminal_rows;
    ShownRows expected;
  };
  const Case cases[] = {
      {"fresh, 25 rows", ConsoleModel{}, 25, {1, 25}},
      {"scrolled, 40 rows", lines(30), 40, {1, 25}},
      {"fresh, 24 rows", ConsoleModel{}, 24, {1, 24}},
      {"text down to row 24", lines(23), 24, {1, 24}},
      {"cursor waiting on row 25", lines(24), 24, {2, 24}},
      {"text scrolled up", lines(30), 24, {2, 24}},
      {"cleared after scrolling", cleared_after_scrolling(), 24, {1, 24}},
      {"coloured blanks at the bottom", blanks_in_colour_at_the_bottom(), 24, {1, 24}},
      {"status lines", status_lines(), 24, {1, 24}},
      {"23 rows", ConsoleModel{}, 23, {1, 0}},
      {"no rows", ConsoleModel{}, 0, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownRows shown = shown_rows(c.console, c.terminal_rows);
    EXPECT_EQ(shown.first, c.expected.first);
    EXPECT_EQ(shown.count, c.expected.count);
  }
}

}  // namespace
}  // namespace korvane
