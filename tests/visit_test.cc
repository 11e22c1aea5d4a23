// Whole visits of the real door in a pseudo-terminal: a sysop places a fleet and leaves,
// a caller from a drop file sinks it, and the sysop comes back to a ruined fleet.
#include "tests/door_in_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// Keypad keys that walk the grid cursor from one cell to another.
std::string keys_from(int row, int column, int to_row, int to_column) {
  std::string keys;
  while (row != to_row || column != to_column) {
    const int down = (to_row > row) - (to_row < row);
    const int right = (to_column > column) - (to_column < column);
    static const char keypad[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
    keys += keypad[down + 1][right + 1];
    row += down;
    column += right;
  }
  return keys;
}

// Five ships from the top-left corner, each going right, each anchored one row below the
// end of the one before: carrier row 1 columns 1-5, battleship row 2 columns 5-8,
// submarine row 3 columns 8-10, cruiser row 4 columns 10-12, gun boat row 5 columns 12-13.
const std::string place_five_ships = "56" "256" "256" "256" "256";
struct Cell {
  int row, column;
};
const std::vector<Cell> fleet_cells = {
    {1, 1},  {1, 2}, {1, 3}, {1, 4},  {1, 5},  {2, 5},  {2, 6},  {2, 7},  {2, 8},
    {3, 8},  {3, 9}, {3, 10}, {4, 10}, {4, 11}, {4, 12}, {5, 12}, {5, 13}};

int count_of(const std::string& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// One step of a visit: wait until the screen shows a text, then type keys.
struct Step {
  std::string shown;
  std::string keys;
};

// Runs a visit step by step; its exit status, or -1 when a step's text never showed.
int run_visit(const fs::path& directory, const std::vector<std::string>& arguments,
              const std::vector<Step>& steps) {
  DoorInTerminal door(arguments, directory);
  if (!door.started()) return -1;
  for (const Step& step : steps) {
    if (!door.read_until_seen(step.shown, 1, time_limit)) {
      ADD_FAILURE() << "never shown: " << step.shown << "\n" << door.output;
      return -1;
    }
    door.type(step.keys);
  }
  const int status = door.finish(time_limit);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WholeVisit, PlaceSinkAndRaiseAgain) {
  DemoDirectory directory;

  // The sysop places a fleet and leaves through the top ten.
  ASSERT_EQ(run_visit(directory.path, {"LOCAL"},
                      {{"continue...", "\r" + place_five_ships + "!"}, {"Venmark", "\r"}}),
            0);
  std::string players = read_whole_file(directory.path / "KORVANE.PLR");
  ASSERT_EQ(players.size(), 255u);
  EXPECT_EQ(players.substr(0, 23), "  1SYSOP               ");
  EXPECT_EQ(count_of(players.substr(23, 225), '1'), 17);
  EXPECT_EQ(read_whole_file(directory.path / "KORVANE.SCR"),
            "  1               SYSOP            0");
  EXPECT_TRUE(fs::exists(directory.path / "KORVANE.BLT"));
  EXPECT_TRUE(fs::exists(directory.path / "KORVANE.ANS"));
  EXPECT_FALSE(fs::exists(directory.path / "REPORT.ERR"));

  // A caller from a DOOR.SYS whose port says COM0: is a local visit under the drop file's
  // name. Bob places a fleet the same way, picks the sysop (record 1) and sinks all 17
  // cells, starting from where his placement left the cursor.
  std::vector<std::string> config = {"Demo Sysop", "Korvane Demo BBS", "3", ".", "NO", ".",
                                     "KORVANE.BLT", "KORVANE.ANS", "25", ""};
  write_lines(directory.path / "NODE1.CFG", config);
  write_lines(directory.path / "DOOR.SYS", door_sys_lines("COM0:", "2400", "Bob Player"));
  std::string shots = place_five_ships + "5";
  Cell at{5, 13};
  for (const Cell& cell : fleet_cells) {
    shots += keys_from(at.row, at.column, cell.row, cell.column) + "5";
    at = cell;
  }
  ASSERT_EQ(run_visit(directory.path, {"node1.cfg"},
                      {{"continue...", "\r"}, {"To Lock", shots + "!"}, {"Venmark", "\r"}}),
            0);
  players = read_whole_file(directory.path / "KORVANE.PLR");
  ASSERT_EQ(players.size(), 510u);
  EXPECT_EQ(count_of(players.substr(23, 225), '5'), 17);
  EXPECT_EQ(count_of(players.substr(23, 225), '1'), 0);
  EXPECT_EQ(players.substr(255 + 3, 20), "BOB PLAYER          ");
  EXPECT_EQ(players[254 + 255], 'A' + 25 - 17);
  const std::string scores = read_whole_file(directory.path / "KORVANE.SCR");
  ASSERT_EQ(scores.size(), 72u);
  EXPECT_EQ(scores.substr(36), "  2          BOB PLAYER          270");
  EXPECT_TRUE(read_whole_file(directory.path / "KORVANE.BLT").find("BOB PLAYER") !=
              std::string::npos);

  // The sysop finds the fleet in ruins and retires.
  ASSERT_EQ(run_visit(directory.path, {"LOCAL"},
                      {{"continue...", "\r"}, {"Your Fleet Is In Ruins", "2"}, {"Venmark", "\r"}}),
            0);
  EXPECT_FALSE(fs::exists(directory.path / "REPORT.ERR"));
}

}  // namespace
