// Whole visits of the real door with names that hold terminal commands: a handle stored
// by an older version or by hand, and a caller's name in today's drop file. The caller is
// on standard I/O, so everything the door's terminal receives is the caller's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "game/visit_fixture.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// Clears the screen and sets the window title on a terminal that obeys it.
const std::string hostile_handle = "EVE\x1b[2J\x1b]0;X\a";
const std::string shown_handle = "EVE_[2J_]0;X_";

bool holds_control_byte(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

// A door folder with one configuration and a DOOR.SYS for the caller named.
struct NamesFolder : DemoDirectory {
  explicit NamesFolder(const std::string& caller) {
    write_lines(path / "ALL.CFG", {"Demo Sysop", "Korvane Demo BBS", "1", ".", "NO", ".",
                                   "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    write_lines(path / "DOOR.SYS", door_sys_lines("COM1:", "2400", caller));
  }
  // Three players and, fourth, the hostile handle, who leads the top ten with 120.
  void write_four_players() const {
    const std::string grid = grid_string({"111110000000000", "000011110000000",
                                          "000000011100000", "000000000111000",
                                          "000000000001100"});
    std::ofstream players(path / "KORVANE.PLR", std::ios::binary);
    for (const std::string name : {"ALICE", "BOB", "CARLA CALLER"})
      players << player_record("4", name, grid, "010100", 25);
    players << player_record("4", hostile_handle, grid, "010100", 25);
    std::ofstream scores(path / "KORVANE.SCR", std::ios::binary);
    scores << score_record(4, "ALICE", 30) << score_record(2, "BOB", 20)
           << score_record(3, "CARLA CALLER", 10) << score_record(4, hostile_handle, 120);
  }
};

// One step of a visit: wait until the caller has seen a text, then type keys.
struct Step {
  std::string shown;
  std::string keys;
};

// The caller's visit on standard I/O; the exit status (-1 when a step's text never
// showed). The caller's bytes are left in line.
int visit(const NamesFolder& folder, const std::vector<Step>& steps, std::string& line) {
  DoorInTerminal door({"--stdio", "--drop-file", "DOOR.SYS", "ALL.CFG"}, folder.path);
  int status = -1;
  if (door.started()) {
    bool shown = true;
    for (const Step& step : steps) {
      shown = door.read_until_seen(step.shown, 1, time_limit);
      if (!shown) {
        ADD_FAILURE() << "never shown: " << step.shown;
        break;
      }
      door.type(step.keys);
    }
    if (shown) status = door.finish(time_limit);
  }
  line = door.output;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Carla lists the players, targets the fourth (its caption), leaves from the grid and
// sees the top ten: the handle reaches her and both bulletins only as text.
TEST(NamesVisit, AStoredHandleNeverCommandsAnotherCallersTerminal) {
  NamesFolder folder("Carla Caller");
  folder.write_four_players();
  std::string line;
  ASSERT_EQ(visit(folder,
                  {{"continue...", "\r"},
                   {"CHOOSE AN OPPONENT", "222" "5"},
                   {"Open Fire", "!"},
                   {"Venmark", "\r"}},
                  line),
            0)
      << line;

  // Listed, captioned and ranked first: three times, and never as the raw bytes. Every
  // "[2J" is the name's or follows the form feed of the door's own clear.
  EXPECT_GE(count_of(line, shown_handle), 3);
  EXPECT_EQ(count_of(line, "[2J"),
            count_of(line, "EVE_[2J") + count_of(line, "\f\x1b[2J\x1b[H"));
  EXPECT_FALSE(contains(line, "\x1b]"));
  EXPECT_FALSE(contains(line, "\a"));

  // The plain bulletin's one escape is its closing reset; the ANSI bulletin's own clear
  // opens it and is its only one.
  const std::string plain = read_whole_file(folder.path / "KORVANE.BLT");
  const std::string ansi = read_whole_file(folder.path / "KORVANE.ANS");
  for (const std::string& bulletin : {plain, ansi}) {
    EXPECT_TRUE(contains(bulletin, shown_handle)) << bulletin;
    EXPECT_FALSE(contains(bulletin, "\x1b]"));
    EXPECT_FALSE(contains(bulletin, "\a"));
  }
  EXPECT_TRUE(contains(plain, " 1) " + shown_handle));
  EXPECT_EQ(count_of(plain, "\x1b"), 1);
  EXPECT_EQ(plain.substr(plain.size() - 6), "\x1b[0m\r\n");
  EXPECT_EQ(count_of(ansi, "\x1b[2J"), 1);
  EXPECT_EQ(ansi.substr(0, 4), "\x1b[2J");
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
}

// The handle's owner comes back with the same name in the drop file: the door cleans it
// and still finds her fleet and her score, and rewrites neither file's records.
TEST(NamesVisit, AHandleStoredWithControlBytesStillFindsItsFleetAndScore) {
  NamesFolder folder(hostile_handle);
  folder.write_four_players();
  const std::string players = read_whole_file(folder.path / "KORVANE.PLR");
  const std::string scores = read_whole_file(folder.path / "KORVANE.SCR");
  std::string line;
  ASSERT_EQ(visit(folder, {{"continue...", "\r"}, {"CHOOSE AN OPPONENT", "!"}, {"Venmark", "\r"}},
                  line),
            0)
      << line;
  EXPECT_TRUE(contains(line, "SCORE: 120"));
  EXPECT_FALSE(contains(line, "To Lock"));  // no new fleet to place
  EXPECT_EQ(read_whole_file(folder.path / "KORVANE.PLR").size(), players.size());
  EXPECT_EQ(read_whole_file(folder.path / "KORVANE.SCR"), scores);
}

// A new caller whose drop-file name holds control bytes places a fleet: both game files
// store the name with each of them as '_', and the caller's line never gets them.
TEST(NamesVisit, ANewCallersNameIsStoredWithoutControlBytes) {
  NamesFolder folder("Mal\x1b[31mory\a\x7f");
  const std::string stored_name = "MAL_[31MORY__";
  // Five ships from the top-left corner, each anchored one row below the one before.
  const std::string place_five_ships = "56" "256" "256" "256" "256";
  std::string line;
  ASSERT_EQ(visit(folder, {{"continue...", "\r" + place_five_ships + "!"}, {"Venmark", "\r"}},
                  line),
            0)
      << line;

  const std::string players = read_whole_file(folder.path / "KORVANE.PLR");
  const std::string scores = read_whole_file(folder.path / "KORVANE.SCR");
  ASSERT_EQ(players.size(), 255u);
  ASSERT_EQ(scores.size(), 36u);
  EXPECT_EQ(players.substr(3, 20), stored_name + std::string(20 - stored_name.size(), ' '));
  EXPECT_EQ(scores.substr(3, 20), std::string(20 - stored_name.size(), ' ') + stored_name);
  EXPECT_FALSE(holds_control_byte(players));
  EXPECT_FALSE(holds_control_byte(scores));
  EXPECT_TRUE(contains(line, stored_name));
  EXPECT_FALSE(contains(line, "\x1b[31M"));
  EXPECT_FALSE(contains(line, "\a"));
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
}

// Two callers whose whole names cut to the same 20 characters: the second gets a fleet
// of its own under a distinct name and is told it; each comes back to the own fleet. The
// visit log and the sysop's list of players name each by the whole name.
TEST(NamesVisit, CallersWhoseNamesCutAlikeKeepTheirOwnFleets) {
  const std::string jones = "ABC_Bartholomew_Jones", joney = "ABC_Bartholomew_Joney";
  NamesFolder folder(jones);
  const std::string place_five_ships = "56" "256" "256" "256" "256";
  const auto sign_in_as = [&](const std::string& caller) {
    write_lines(folder.path / "DOOR.SYS", door_sys_lines("COM1:", "2400", caller));
  };
  std::string line;
  ASSERT_EQ(visit(folder, {{"continue...", "\r"}, {"To Lock", place_five_ships},
                           {"CHOOSE AN OPPONENT", "!"}, {"Venmark", "\r"}},
                  line),
            0)
      << line;
  EXPECT_FALSE(contains(line, "Your Fleet Sails As"));

  sign_in_as(joney);
  ASSERT_EQ(visit(folder, {{"continue...", "\r"}, {"To Lock", place_five_ships},
                           {"Your Fleet Sails As", "\r"}, {"CHOOSE AN OPPONENT", "!"},
                           {"Venmark", "\r"}},
                  line),
            0)
      << line;
  EXPECT_TRUE(contains(line, "Another Captain Sails As")) << line;
  EXPECT_TRUE(contains(line, "ABC_BARTHOLOMEW_JO~2")) << line;
  const std::string players = read_whole_file(folder.path / "KORVANE.PLR");
  ASSERT_EQ(players.size(), 2u * 255);
  EXPECT_EQ(players.substr(3, 20), "ABC_BARTHOLOMEW_JONE");
  EXPECT_EQ(players.substr(255 + 3, 20), "ABC_BARTHOLOMEW_JO~2");

  // Each comes back to the own fleet: no placement, and the own name on the status bar.
  for (const std::string& caller : {jones, joney}) {
    SCOPED_TRACE(caller);
    sign_in_as(caller);
    ASSERT_EQ(visit(folder, {{"continue...", "\r"}, {"CHOOSE AN OPPONENT", "!"}, {"Venmark", "\r"}},
                    line),
              0)
        << line;
    EXPECT_FALSE(contains(line, "To Lock"));
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.PLR"), players);
  }

  const std::string log = read_whole_file(folder.path / "KORVANE.LOG");
  EXPECT_EQ(count_of(log, "\t" + jones + "\t"), 2) << log;
  EXPECT_EQ(count_of(log, "\t" + joney + "\t"), 2) << log;

  DoorInTerminal tool({"--players", "ALL.CFG"}, folder.path);
  ASSERT_TRUE(tool.started());
  tool.finish(time_limit);
  EXPECT_TRUE(contains(tool.output, "ABC_BARTHOLOMEW_JONE") &&
              contains(tool.output, "  " + jones + "\r\n"))
      << tool.output;
  EXPECT_TRUE(contains(tool.output, "ABC_BARTHOLOMEW_JO~2") &&
              contains(tool.output, "  " + joney + "\r\n"))
      << tool.output;
}

}  // namespace
