// Several nodes of one BBS play at once in one game folder: real doors, each with its own
// configuration and drop file, its caller on a pseudo-terminal named as COM1, and no local
// screen. Whatever they do at the same moment, the player and score files lose nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <span>

#include "game/visit_fixture.h"
#include "platform/door_error.h"
#include "platform/files.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
using korvane::DoorError;
using korvane::Files;
using korvane::RecordLock;
namespace fs = std::filesystem;

constexpr auto limit = std::chrono::seconds(60);
constexpr int shots_per_day = 25;

// Today's day key as the door builds it from the clock: month, day, two-digit year.
std::string todays_key() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char text[8];
  std::strftime(text, sizeof text, "%m%d%y", &local);
  return text;
}

struct Cell {
  int row, column;
};

// Keypad keys that walk the grid cursor from one cell to another.
std::string keys_from(Cell from, Cell to) {
  std::string keys;
  while (from.row != to.row || from.column != to.column) {
    const int down = (to.row > from.row) - (to.row < from.row);
    const int right = (to.column > from.column) - (to.column < from.column);
    static const char keypad[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
    keys += keypad[down + 1][right + 1];
    from.row += down;
    from.column += right;
  }
  return keys;
}

// Keys that fire at each cell in turn, the grid cursor starting on (1,1).
std::string shots_at(std::span<const Cell> cells, Cell at = {1, 1}) {
  std::string keys;
  for (const Cell& cell : cells) {
    keys += keys_from(at, cell) + "5";
    at = cell;
  }
  return keys;
}

// The fleet every fixture player has: five ships from the top-left corner, each going
// right and anchored one row below the end of the one before.
const std::vector<Cell> fleet_cells = {{1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5}, {2, 5},
                                       {2, 6},  {2, 7},  {2, 8},  {3, 8},  {3, 9}, {3, 10},
                                       {4, 10}, {4, 11}, {4, 12}, {5, 12}, {5, 13}};
// The keys that place that fleet.
const std::string place_fleet = "56" "256" "256" "256" "256";

std::string fleet_grid() {
  std::string grid(225, '0');
  for (const Cell& cell : fleet_cells)
    grid[static_cast<std::size_t>(15 * (cell.row - 1) + cell.column - 1)] = '1';
  return grid;
}

char cell_of(const std::string& grid, Cell cell) {
  return grid[static_cast<std::size_t>(15 * (cell.row - 1) + cell.column - 1)];
}

int count_of(const std::string& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One node: its configuration NODEn.CFG in the game folder, its drop file and bulletins
// in the folder NODEn, its caller on COM1, and the door running in the game folder with
// stdin and stdout on /dev/null (so without a local screen), stderr into NODEn.
class Node {
 public:
  Node(const fs::path& game, int number, const std::string& caller_name) {
    const std::string node = "NODE" + std::to_string(number);
    fs::create_directories(game / node);
    write_lines(game / (node + ".CFG"),
                {"Demo Sysop", "Korvane Demo BBS", "3", node, "NO", node, "KORVANE.BLT",
                 "KORVANE.ANS", std::to_string(shots_per_day), ""});
    write_lines(game / node / "DOOR.SYS", door_sys_lines("COM1:", "2400", caller_name));

    const std::string port = std::string("COM1=") + caller.name;
    const std::string configuration = node + ".CFG";
    const std::string log = (game / node / "stderr.log").string();
    std::vector<char*> argv{const_cast<char*>(KORVANE_BINARY), const_cast<char*>("--port"),
                            const_cast<char*>(port.c_str()),
                            const_cast<char*>(configuration.c_str()), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      const int errors = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (::chdir(game.c_str()) != 0 || null < 0 || errors < 0) ::_exit(126);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(errors, 2);
      ::execv(KORVANE_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~Node() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  bool started() const { return pid_ > 0 && caller.master >= 0; }
  // Whether the caller has been shown the text at least `times` times.
  bool shows(const std::string& text, int times = 1) const {
    return occurrences(caller.received, text) >= times;
  }
  void send(const std::string& keys) { caller.send(keys); }
  void kill() { ::kill(pid_, SIGKILL); }
  void collect() {
    caller.drain();
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  }
  bool ended() const { return ended_; }
  // The exit status of a door that ended normally, -1 otherwise.
  int exit_status() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

  SecondTerminal caller;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

using Nodes = std::vector<std::unique_ptr<Node>>;

// Reads every caller's line until the condition holds; false when the time limit passed.
bool play_until(Nodes& nodes, const std::function<bool()>& condition) {
  for (auto& node : nodes) node->collect();
  return wait_until(
      condition,
      [&](std::chrono::milliseconds wait) {
        std::vector<pollfd> lines;
        for (auto& node : nodes) lines.push_back({node->caller.master, POLLIN, 0});
        ::poll(lines.data(), lines.size(), static_cast<int>(wait.count()));
        for (auto& node : nodes) node->collect();
        return true;
      },
      limit);
}

bool all_show(Nodes& nodes, const std::string& text) {
  return play_until(nodes, [&] {
    return std::all_of(nodes.begin(), nodes.end(), [&](auto& node) { return node->shows(text); });
  });
}

class ManyNodes : public ::testing::Test {
 protected:
  // Players with the fleet above, visited today with a day's shots left, and their
  // score records with score 0.
  void write_players(const std::vector<std::string>& names, int shots_left = shots_per_day) {
    std::string players, scores;
    const std::string count = std::to_string(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      players += player_record(count, names[i], fleet_grid(), todays_key(), shots_left);
      scores += score_record(i == 0 ? static_cast<int>(names.size()) : static_cast<int>(i + 1),
                             names[i], 0);
    }
    std::ofstream(game.path / "KORVANE.PLR", std::ios::binary) << players;
    std::ofstream(game.path / "KORVANE.SCR", std::ios::binary) << scores;
  }
  Nodes start(const std::vector<std::string>& callers) {
    Nodes nodes;
    for (std::size_t i = 0; i < callers.size(); ++i)
      nodes.push_back(std::make_unique<Node>(game.path, static_cast<int>(i + 1), callers[i]));
    return nodes;
  }
  std::string players() const { return read_whole_file(game.path / "KORVANE.PLR"); }
  std::string scores() const { return read_whole_file(game.path / "KORVANE.SCR"); }
  std::string player(int n) const {
    return players().substr(255 * static_cast<std::size_t>(n - 1), 255);
  }
  std::string score(int n) const {
    return scores().substr(36 * static_cast<std::size_t>(n - 1), 36);
  }
  static int count_field(const std::string& record) { return std::stoi(record.substr(0, 3)); }
  static std::string name_of(const std::string& player_record) {
    std::string name = player_record.substr(3, 20);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  static std::string grid_of(const std::string& player_record) {
    return player_record.substr(23, 225);
  }
  static int shots_left_of(const std::string& player_record) {
    return static_cast<unsigned char>(player_record[254]) - 'A';
  }
  static long score_of(const std::string& score_record) {
    return std::stol(score_record.substr(23));
  }

  // Every node past the title screen to the opponent list.
  ::testing::AssertionResult to_the_opponent_list(Nodes& nodes, const std::string& screen) {
    if (!all_show(nodes, "continue..."))
      return ::testing::AssertionFailure() << "a title screen never showed";
    for (auto& node : nodes) node->send("\r");
    if (!all_show(nodes, screen)) return ::testing::AssertionFailure() << "never shown: " << screen;
    return ::testing::AssertionSuccess();
  }
  // Every node out through the top ten; true when each door ended with status 0.
  ::testing::AssertionResult leave(Nodes& nodes) {
    if (!all_show(nodes, "Venmark")) return ::testing::AssertionFailure() << "no top ten";
    for (auto& node : nodes) node->send("\r");
    if (!play_until(nodes, [&] {
          return std::all_of(nodes.begin(), nodes.end(), [](auto& node) { return node->ended(); });
        }))
      return ::testing::AssertionFailure() << "a door did not end";
    for (auto& node : nodes)
      if (node->exit_status() != 0)
        return ::testing::AssertionFailure() << "exit status " << node->exit_status();
    return ::testing::AssertionSuccess();
  }

  TempDirectory game;
};

// BOB, CAROL and DAVE fire at ALICE's fleet at the same moment: each at the same 45 water
// cells and then at every ship cell, each in another order.
TEST_F(ManyNodes, ThreeNodesFiringAtOneFleetLoseNoShot) {
  constexpr int shots = 62;
  write_players({"ALICE", "BOB", "CAROL", "DAVE"}, shots);
  Nodes nodes = start({"Bob", "Carol", "Dave"});
  ASSERT_TRUE(to_the_opponent_list(nodes, "CHOOSE AN OPPONENT"));

  std::vector<Cell> water;
  for (int row = 7; row <= 9; ++row)
    for (int column = 1; column <= 15; ++column) water.push_back({row, column});
  std::vector<Cell> bob = water, carol(water.rbegin(), water.rend()), dave;
  dave.insert(dave.end(), water.begin() + 22, water.end());
  dave.insert(dave.end(), water.begin(), water.begin() + 22);
  bob.insert(bob.end(), fleet_cells.begin(), fleet_cells.end());
  carol.insert(carol.end(), fleet_cells.rbegin(), fleet_cells.rend());
  dave.insert(dave.end(), fleet_cells.begin() + 8, fleet_cells.end());
  dave.insert(dave.end(), fleet_cells.begin(), fleet_cells.begin() + 8);
  // The marker stands on record 1, ALICE.
  nodes[0]->send("5" + shots_at(bob) + "!");
  nodes[1]->send("5" + shots_at(carol) + "!");
  nodes[2]->send("5" + shots_at(dave) + "!");
  ASSERT_TRUE(leave(nodes));

  // Every ship cell is hit. Every water cell is a miss, unless the fleet was sunk before
  // anyone fired at it.
  const std::string alice = grid_of(player(1));
  for (const Cell& cell : fleet_cells)
    EXPECT_EQ(cell_of(alice, cell), '5') << cell.row << "," << cell.column;
  int misses = 0;
  for (const Cell& cell : water) misses += cell_of(alice, cell) == '2';
  EXPECT_EQ(count_of(alice, '5'), 17);
  EXPECT_EQ(count_of(alice, '2'), misses);
  EXPECT_EQ(count_of(alice, '0'), 225 - 17 - misses);

  // Every cell on file was paid for by exactly one shot, and scored once: 10 a hit and
  // 100 more for the seventeenth.
  int spent = 0;
  long points = 0;
  for (int n = 2; n <= 4; ++n) {
    spent += shots - shots_left_of(player(n));
    points += score_of(score(n));
  }
  EXPECT_EQ(spent, 17 + misses);
  EXPECT_EQ(points, 17 * 10 + 100);
  EXPECT_EQ(players().size(), 4u * 255);
  EXPECT_EQ(count_field(player(1)), 4);
  EXPECT_EQ(scores().size(), 4u * 36);
  EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
}

// Four new callers place their fleets at the same moment after three players.
TEST_F(ManyNodes, FourNewPlayersPlacingAtOnceGetARecordEach) {
  write_players({"ALICE", "BOB", "CAROL"});
  const std::string alice_before = player(1);
  const std::vector<std::string> names = {"ERIN", "FRANK", "GRACE", "HEIDI"};
  Nodes nodes = start(names);
  ASSERT_TRUE(to_the_opponent_list(nodes, "To Lock"));
  for (auto& node : nodes) node->send(place_fleet);
  ASSERT_TRUE(all_show(nodes, "CHOOSE AN OPPONENT"));
  for (auto& node : nodes) node->send("!");
  ASSERT_TRUE(leave(nodes));

  ASSERT_EQ(players().size(), 7u * 255);
  EXPECT_EQ(player(1).substr(0, 3), "  7");
  EXPECT_EQ(player(1).substr(3), alice_before.substr(3));
  std::set<std::string> placed, scored;
  for (int n = 4; n <= 7; ++n) {
    EXPECT_EQ(count_field(player(n)), n) << "record " << n;
    EXPECT_EQ(grid_of(player(n)), fleet_grid()) << "record " << n;
    placed.insert(name_of(player(n)));
    EXPECT_EQ(score_of(score(n)), 0);
    std::string name_field = score(n).substr(3, 20);
    scored.insert(name_field.substr(name_field.find_first_not_of(' ')));
  }
  EXPECT_EQ(placed, std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(scored, placed);
  ASSERT_EQ(scores().size(), 7u * 36);
  EXPECT_EQ(score(1).substr(0, 3), "  7");
  EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
}

// Two callers whose names cut to the same 20 characters sign up at the same moment: each
// gets a record, under a name of its own, and the names file tells each record's caller.
TEST_F(ManyNodes, TwoNamesCutAlikeSigningUpAtOnceGetTwoPlayers) {
  write_players({"ALICE"});
  const std::vector<std::string> callers = {"ABC_Bartholomew_Jones", "ABC_Bartholomew_Joney"};
  Nodes nodes = start(callers);
  ASSERT_TRUE(to_the_opponent_list(nodes, "To Lock"));
  for (auto& node : nodes) node->send(place_fleet);
  // The one stored second is told its distinct name and goes on with Enter: its screen is
  // whole once the Enter pause after the name has come (the title had the first one).
  ASSERT_TRUE(play_until(nodes, [&] {
    return std::all_of(nodes.begin(), nodes.end(), [](auto& node) {
      return node->shows("CHOOSE AN OPPONENT") ||
             (node->shows("Your Fleet Sails As") && node->shows("] to continue...", 2));
    });
  }));
  int told = 0;
  for (auto& node : nodes)
    if (node->shows("Your Fleet Sails As")) {
      ++told;
      EXPECT_TRUE(node->shows("ABC_BARTHOLOMEW_JO~2"));
      node->send("\r");
    }
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(all_show(nodes, "CHOOSE AN OPPONENT"));
  for (auto& node : nodes) node->send("!");
  ASSERT_TRUE(leave(nodes));

  ASSERT_EQ(players().size(), 3u * 255);
  EXPECT_EQ((std::set<std::string>{name_of(player(2)), name_of(player(3))}),
            (std::set<std::string>{"ABC_BARTHOLOMEW_JONE", "ABC_BARTHOLOMEW_JO~2"}));
  // Each record's entry names the record's stored name and one of the two callers.
  const std::string names = read_whole_file(game.path / "KORVANE.NAM");
  ASSERT_EQ(names.size(), 3u * 100);
  std::set<std::string> owners;
  for (int n = 2; n <= 3; ++n) {
    const std::string entry = names.substr(100 * static_cast<std::size_t>(n - 1), 100);
    EXPECT_EQ(entry.substr(0, 20), player(n).substr(3, 20));
    owners.insert(entry.substr(20, callers[0].size()));
  }
  EXPECT_EQ(owners, std::set<std::string>(callers.begin(), callers.end()));
  ASSERT_EQ(scores().size(), 3u * 36);
  EXPECT_EQ((std::set<std::string>{score(2).substr(3, 20), score(3).substr(3, 20)}),
            (std::set<std::string>{"ABC_BARTHOLOMEW_JONE", "ABC_BARTHOLOMEW_JO~2"}));
  EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
}

// BOB fires a run of shots at ALICE, record 1, while EVE places a new fleet, and goes on
// firing after EVE's fleet is stored; then BOB's list reaches EVE, and BOB fires at her.
TEST_F(ManyNodes, NewPlayerDuringShotsAtRecordOneKeepsTheCount) {
  write_players({"ALICE", "BOB", "CAROL"});
  Nodes nodes = start({"Bob", "Eve"});
  Node& bob = *nodes[0];
  Node& eve = *nodes[1];
  ASSERT_TRUE(all_show(nodes, "continue..."));
  bob.send("\r");
  eve.send("\r");
  ASSERT_TRUE(
      play_until(nodes, [&] { return bob.shows("CHOOSE AN OPPONENT") && eve.shows("To Lock"); }));
  bob.send("5");
  ASSERT_TRUE(play_until(nodes, [&] { return bob.shows("Open Fire"); }));

  std::vector<Cell> during, after;
  for (int column = 1; column <= 10; ++column) during.push_back({9, column});
  for (int column = 1; column <= 5; ++column) after.push_back({10, column});
  eve.send(place_fleet);
  bob.send(shots_at(during));
  ASSERT_TRUE(play_until(nodes, [&] { return eve.shows("CHOOSE AN OPPONENT"); }));
  std::string keys = keys_from(during.back(), after.front()) + "5";
  for (std::size_t i = 1; i < after.size(); ++i) keys += keys_from(after[i - 1], after[i]) + "5";
  // Back to the list, down to record 4 (EVE) and one shot at her fleet.
  bob.send(keys + "A" + "222" + "5" + "5" + "!");
  eve.send("!");
  ASSERT_TRUE(leave(nodes));

  ASSERT_EQ(players().size(), 4u * 255);
  EXPECT_EQ(count_field(player(1)), 4);
  EXPECT_EQ(name_of(player(4)), "EVE");
  const std::string alice = grid_of(player(1));
  for (const Cell& cell : during)
    EXPECT_EQ(cell_of(alice, cell), '2') << cell.row << "," << cell.column;
  for (const Cell& cell : after)
    EXPECT_EQ(cell_of(alice, cell), '2') << cell.row << "," << cell.column;
  EXPECT_EQ(count_of(alice, '2'), 15);
  const std::string eves = grid_of(player(4));
  EXPECT_EQ(count_of(eves, '2') + count_of(eves, '5'), 1);
  EXPECT_EQ(shots_left_of(player(2)), shots_per_day - 16);
  EXPECT_EQ(scores().size(), 4u * 36);
  EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
}

// A player record as the door writes it: count digits or blanks, a printable name, grid
// digits 0, 1, 2 or 5, six digits of day key, a shots letter from A on.
::testing::AssertionResult well_formed_player(const std::string& record) {
  auto digits_or_blanks = [](const std::string& text) {
    return text.find_first_not_of("0123456789 ") == std::string::npos;
  };
  if (!digits_or_blanks(record.substr(0, 3))) return ::testing::AssertionFailure() << "count";
  for (char c : record.substr(3, 20))
    if (c < ' ' || c > '~') return ::testing::AssertionFailure() << "name";
  if (record.substr(23, 225).find_first_not_of("0125") != std::string::npos)
    return ::testing::AssertionFailure() << "grid";
  if (record.substr(248, 6).find_first_not_of("0123456789") != std::string::npos)
    return ::testing::AssertionFailure() << "day key";
  if (static_cast<unsigned char>(record[254]) < 'A')
    return ::testing::AssertionFailure() << "shots";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult well_formed_score(const std::string& record) {
  for (const std::string& number : {record.substr(0, 3), record.substr(23, 13)})
    if (number.find_first_not_of("0123456789 ") != std::string::npos || number.back() == ' ')
      return ::testing::AssertionFailure() << "number field '" << number << "'";
  return ::testing::AssertionSuccess();
}

// BOB and CAROL fire long runs of shots at ALICE; BOB's door is killed with SIGKILL in the
// middle of his. The files stay well-formed and CAROL's door goes on to the end.
TEST_F(ManyNodes, DoorKilledInARunOfShotsLeavesWellFormedFiles) {
  constexpr int run = 75;
  write_players({"ALICE", "BOB", "CAROL"}, run);
  Nodes nodes = start({"Bob", "Carol"});
  ASSERT_TRUE(to_the_opponent_list(nodes, "CHOOSE AN OPPONENT"));
  std::vector<Cell> bobs, carols;
  for (int row = 6; row <= 10; ++row)
    for (int column = 1; column <= 15; ++column) bobs.push_back({row, column});
  for (int row = 11; row <= 15; ++row)
    for (int column = 1; column <= 15; ++column) carols.push_back({row, column});
  // BOB's run goes in two parts: the rest of his keys are sent once a dozen shots are on
  // file and his door is killed at once, while it works through them.
  constexpr std::size_t first_part = 12;
  const std::span<const Cell> bobs_first(bobs.data(), first_part);
  const std::span<const Cell> bobs_rest(bobs.data() + first_part, bobs.size() - first_part);
  nodes[0]->send("5" + shots_at(bobs_first));
  nodes[1]->send("5" + shots_at(carols) + "!");

  const auto bobs_on_file = [&] {
    const std::string grid = grid_of(player(1));
    int stored = 0;
    for (const Cell& cell : bobs) stored += cell_of(grid, cell) == '2';
    return stored;
  };
  ASSERT_TRUE(play_until(nodes, [&] { return bobs_on_file() >= static_cast<int>(first_part); }));
  nodes[0]->send(shots_at(bobs_rest, bobs_first.back()) + "!");
  nodes[0]->kill();
  ASSERT_LT(bobs_on_file(), run) << "BOB's run ended before the kill";
  Nodes carol;
  carol.push_back(std::move(nodes[1]));
  ASSERT_TRUE(leave(carol));

  const std::string all_players = players();
  ASSERT_EQ(all_players.size(), 3u * 255);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(well_formed_player(player(n))) << "record " << n;
  EXPECT_EQ(count_field(player(1)), 3);
  const std::string all_scores = scores();
  ASSERT_EQ(all_scores.size(), 3u * 36);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(well_formed_score(score(n))) << "record " << n;
  const std::string alice = grid_of(player(1));
  for (const Cell& cell : carols)
    EXPECT_EQ(cell_of(alice, cell), '2') << cell.row << "," << cell.column;
  EXPECT_EQ(shots_left_of(player(3)), 0);
  // Nothing of BOB's door holds a lock any more.
  Files files(game.path.string());
  files.set_lock_wait(std::chrono::milliseconds(100));
  EXPECT_NO_THROW(files.close(files.open_records("KORVANE.PLR", 255, RecordLock::exclusive)));
  EXPECT_NO_THROW(files.close(files.open_records("KORVANE.SCR", 36, RecordLock::exclusive)));
}

}  // namespace
