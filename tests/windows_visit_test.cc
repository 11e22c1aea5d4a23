// The Windows program under Wine, started as a Windows BBS starts a door: a stand-in BBS
// (tests/windows/standin_bbs.cc) takes the test's TCP connection, writes DOOR32.SYS with
// the caller's socket handle and runs korvane.exe with that socket inherited. Runs when
// KORVANE_WINDOWS_BUILD names the Windows build folder (scripts/build_windows.sh).
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "game/visit_fixture.h"
#include "testing/whole_file.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

constexpr auto limit = std::chrono::seconds(60);

// The Windows build folder, or empty when the environment names none.
fs::path windows_build() {
  const char* folder = std::getenv("KORVANE_WINDOWS_BUILD");
  if (folder == nullptr || *folder == '\0') return {};
  const fs::path path(folder);
  return path.is_absolute() ? path : fs::path(KORVANE_SOURCE_DIR) / path;
}

// Debian puts wine64 beside Wine's libraries, not on the PATH.
std::string wine() {
  const char* named = std::getenv("KORVANE_WINE");
  return named != nullptr ? named : "/usr/lib/wine/wine64";
}

// A Linux path as Wine's drive Z: shows it.
std::string wine_path(const fs::path& path) {
  std::string windows = "Z:" + fs::absolute(path).string();
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// A pseudo-terminal that Wine opens as the serial port \\.\COM9 (its link in the Wine
// prefix's dosdevices folder): the test holds the master, the caller's end of the line.
class WineComPort {
 public:
  static constexpr const char* device = "\\\\.\\COM9";

  WineComPort() {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    const fs::path folder =
        (prefix != nullptr ? fs::path(prefix) : fs::path(home != nullptr ? home : "") / ".wine") /
        "dosdevices";
    // A prefix not made yet is made by running Wine once.
    if (!fs::exists(folder) &&
        std::system(("WINEDEBUG=-all " + wine() + " cmd /c exit >/dev/null 2>&1").c_str()) != 0)
      return;
    link_ = folder / "com9";
    std::error_code failed;
    fs::remove(link_, failed);
    fs::create_symlink(terminal.name, link_, failed);
    linked_ = !failed;
  }
  ~WineComPort() {
    std::error_code ignored;
    if (linked_) fs::remove(link_, ignored);
  }
  bool ready() const { return linked_ && terminal.master >= 0; }

  SecondTerminal terminal;

 private:
  fs::path link_;
  bool linked_ = false;
};

// The stand-in BBS under Wine on a pseudo-terminal (the sysop's console), in the game folder,
// for one caller of the node, who connects over TCP or, given a port, is on that serial port.
class StandInBbs {
 public:
  // stand_in_options go before NODE ("--hold", FILE, "rw", say).
  StandInBbs(const fs::path& build, const fs::path& game, int node, const std::string& alias,
             WineComPort* serial = nullptr, const std::vector<std::string>& stand_in_options = {})
      : port_file_(game / ("node" + std::to_string(node)) / "PORT"), serial_(serial) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("WINEDEBUG", "-all", 1);
      if (::chdir(game.c_str()) != 0) ::_exit(126);
      const std::string program = wine();
      const std::string door = wine_path(build / "korvane.exe");
      std::vector<std::string> arguments = {program, (build / "standin_bbs.exe").string()};
      if (serial != nullptr) arguments.insert(arguments.end(), {"--serial", serial->device});
      arguments.insert(arguments.end(), stand_in_options.begin(), stand_in_options.end());
      arguments.insert(arguments.end(),
                       {std::to_string(node), alias, door, "--drop-file", "%f", "ALL.CFG"});
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    if (serial != nullptr) caller_ = serial->terminal.master;
  }
  ~StandInBbs() {
    if (caller_ >= 0 && serial_ == nullptr) ::close(caller_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Connects as the caller once the stand-in listens; false when it never does.
  bool call() {
    if (!console_until([&] { return fs::exists(port_file_); })) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(read_whole_file(port_file_))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    caller_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return ::connect(caller_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // Reads what the door sends the caller until `text` has come; false when it does not.
  bool caller_sees(const std::string& text) {
    const auto deadline = Clock::now() + limit;
    while (!contains(received, text)) {
      if (Clock::now() > deadline) return false;
      drain_console();
      pollfd watched{caller_, POLLIN, 0};
      if (::poll(&watched, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(caller_, buffer, sizeof buffer);
      if (n <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void send(const std::string& keys) {
    if (::write(caller_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      received += "[send failed]";
  }
  void hang_up() {
    ::close(caller_);
    caller_ = -1;
    if (serial_ != nullptr) serial_->terminal.master = -1;
  }
  // The door's exit status, which the stand-in ends with, once it has ended; or -1.
  int door_status() {
    if (!console_until([&] { return exited_; })) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  std::string console;   // the stand-in's and the door's console output
  std::string received;  // what the caller received

 private:
  // Reads the console until the condition holds, the stand-in has ended or the time is up.
  template <typename Condition>
  bool console_until(Condition condition) {
    const auto deadline = Clock::now() + limit;
    while (!condition() && !exited_) {
      if (Clock::now() > deadline) return false;
      pollfd watched{master_, POLLIN, 0};
      if (console_open_ && ::poll(&watched, 1, 50) > 0)
        drain_console();
      else if (!console_open_)
        ::usleep(50'000);
      exited_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    }
    return condition();
  }
  // Reads what the console shows now.
  void drain_console() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0)
      console.append(buffer, static_cast<std::size_t>(n));
    console_open_ = n < 0 && errno == EAGAIN;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int caller_ = -1;
  fs::path port_file_;   // where the stand-in writes the port it listens on
  WineComPort* serial_;  // the caller's serial port, or nullptr for a TCP caller
  bool console_open_ = true;
  bool exited_ = false;
  int status_ = 0;
};

// ALICE's carrier on row 1, columns 1 to 5.
const std::string alice_grid = grid_string({"11111"});

class WindowsVisit : public ::testing::Test {
 protected:
  void SetUp() override {
    build = windows_build();
    if (build.empty())
      GTEST_SKIP() << "set KORVANE_WINDOWS_BUILD to the Windows build folder "
                      "(scripts/build_windows.sh) to run korvane.exe under Wine";
    for (const char* program : {"korvane.exe", "standin_bbs.exe"})
      ASSERT_TRUE(fs::exists(build / program)) << build / program;
    write_configuration(game.path, 25);
  }
  static void write_configuration(const fs::path& folder, int shots_per_day) {
    write_lines(folder / "ALL.CFG",
                {"Demo Sysop", "Stand-in BBS", "1", ".", "NO", ".", "KORVANE.BLT", "KORVANE.ANS",
                 std::to_string(shots_per_day), ""});
  }
  std::string player(int record) const {
    return read_whole_file(game.path / "KORVANE.PLR").substr(255 * (record - 1), 255);
  }
  static char cell_of(const std::string& record, int row, int column) {
    return record[23 + 15 * (row - 1) + (column - 1)];
  }

  fs::path build;
  TempDirectory game;
};

// A new caller places a fleet, hits ALICE's carrier and hangs up, on a telnet socket
// (DOOR32.SYS comm type 2) or on a serial port (comm type 1, a pseudo-terminal as Wine's
// COM9, whose closing is the hang-up): the carrier-loss exit (status 4), the shot stored.
TEST_F(WindowsVisit, CallerPlacesFiresAndHangsUpThroughTheStandInBbs) {
  for (const bool on_serial_port : {false, true}) {
    SCOPED_TRACE(on_serial_port ? "serial port" : "telnet socket");
    TempDirectory folder;  // a game of its own for each line
    write_configuration(folder.path, 25);
    // ALICE played today, so her record is not free for TESS's fleet.
    const std::time_t now = std::time(nullptr);
    char today[8];
    std::strftime(today, sizeof today, "%m%d%y", std::localtime(&now));
    std::ofstream(folder.path / "KORVANE.PLR", std::ios::binary)
        << player_record("1", "ALICE", alice_grid, today, 25);
    std::unique_ptr<WineComPort> port;
    if (on_serial_port) {
      port = std::make_unique<WineComPort>();
      ASSERT_TRUE(port->ready()) << "no pseudo-terminal as COM9 in the Wine prefix";
    }
    StandInBbs bbs(build, folder.path, 1, "Tess", port.get());
    if (!on_serial_port) {
      ASSERT_TRUE(bbs.call()) << bbs.console;
    }

    const std::pair<std::string, std::string> steps[] = {
        {"continue...", "\r"},
        {"To Lock", simple_fleet_keys()},
        {"CHOOSE AN OPPONENT", "5"},
        {"Open Fire", moves(5, 7, 1, 1) + "5"},
    };
    for (const auto& [shown, keys] : steps) {
      ASSERT_TRUE(bbs.caller_sees(shown)) << shown << "\n" << bbs.received << bbs.console;
      bbs.send(keys);
    }
    ASSERT_TRUE(bbs.caller_sees("SCORE: 10")) << bbs.received;
    bbs.hang_up();

    EXPECT_EQ(bbs.door_status(), 4) << bbs.console;
    const std::string players = read_whole_file(folder.path / "KORVANE.PLR");
    ASSERT_EQ(players.size(), 2u * 255);
    EXPECT_EQ(cell_of(players.substr(0, 255), 1, 1), '5');
    EXPECT_EQ(players.substr(255 + 3, 4), "TESS");
    EXPECT_EQ(players.substr(255 + 23, 225), simple_fleet_grid());
    EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR")) << read_whole_file(folder.path / "REPORT.ERR");
  }
}

// Two doors fire at ALICE's fleet at the same moment, each three rows of shots, taking turns
// on the player file through the Windows locks: every shot is stored.
TEST_F(WindowsVisit, TwoDoorsFiringAtOneFleetLoseNoShot) {
  write_configuration(game.path, 50);
  std::ofstream(game.path / "KORVANE.PLR", std::ios::binary)
      << player_record("3", "ALICE", alice_grid, "010100", 50)
      << player_record("3", "CARLA", alice_grid, "010100", 50)
      << player_record("3", "DORA", alice_grid, "010100", 50);
  const std::vector<int> rows[] = {{6, 7, 8}, {9, 10, 11}};
  constexpr int shots_each = 3 * 15;
  std::vector<std::unique_ptr<StandInBbs>> nodes;
  for (const std::string name : {"Carla", "Dora"}) {
    nodes.push_back(
        std::make_unique<StandInBbs>(build, game.path, static_cast<int>(nodes.size()) + 1, name));
    ASSERT_TRUE(nodes.back()->call()) << nodes.back()->console;
  }
  const std::pair<std::string, std::string> to_targeting[] = {{"continue...", "\r"},
                                                              {"CHOOSE AN OPPONENT", "5"}};
  for (const auto& [shown, keys] : to_targeting)
    for (auto& node : nodes) {
      ASSERT_TRUE(node->caller_sees(shown)) << shown << "\n" << node->received << node->console;
      node->send(keys);
    }
  for (auto& node : nodes) ASSERT_TRUE(node->caller_sees("Open Fire")) << node->received;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    std::string shots;
    int at_row = 1, at_column = 1;
    for (const int row : rows[n])
      for (int column = 1; column <= 15; ++column) {
        shots += moves(at_row, at_column, row, column) + "5";
        at_row = row;
        at_column = column;
      }
    nodes[n]->send(shots + "!");
  }
  for (auto& node : nodes) {
    ASSERT_TRUE(node->caller_sees("Venmark")) << node->received;
    node->send("\r");
  }
  for (auto& node : nodes) EXPECT_EQ(node->door_status(), 0) << node->console;

  const std::string alice = player(1);
  for (const auto& node_rows : rows)
    for (const int row : node_rows)
      for (int column = 1; column <= 15; ++column)
        EXPECT_EQ(cell_of(alice, row, column), '2') << row << "," << column;
  EXPECT_EQ(std::count(alice.begin() + 23, alice.begin() + 23 + 225, '2'), 2 * shots_each);
  for (const int record : {2, 3}) EXPECT_EQ(player(record)[254], 'A' + 50 - shots_each) << record;
  EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
}

// What a bulletin holds when it is whole: the plain one's 14 lines, or the ANSI one's 15
// beginning with the clear, each ending CR LF, the last the colour reset.
void expect_whole_bulletin(const fs::path& path, bool ansi) {
  const std::string bulletin = read_whole_file(path);
  EXPECT_EQ(std::count(bulletin.begin(), bulletin.end(), '\n'), ansi ? 15 : 14) << path;
  EXPECT_TRUE(bulletin.ends_with("\r\n\x1b[0m\r\n")) << path;
  EXPECT_EQ(bulletin.starts_with("\x1b[2J\r\n"), ansi) << path;
}

// Nothing of a replacement is left beside the files it was to replace.
void expect_no_replacement_left(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

// The last line of the visit log, without its CR LF.
std::string last_log_line(const fs::path& folder) {
  std::string log = read_whole_file(folder / "KORVANE.LOG");
  if (log.ends_with("\r\n")) log.resize(log.size() - 2);
  const std::size_t end_of_the_one_before = log.rfind("\r\n");
  return end_of_the_one_before == std::string::npos ? log : log.substr(end_of_the_one_before + 2);
}

// Two doors leave through the top ten at the same moment, round after round, each writing
// both bulletins over the ones the round before left: Windows refuses a rename over a file
// that the other door has open for a moment, which must not fail either visit. Both end
// with status 0, and the bulletins are whole and show this round's scores.
// KORVANE_WINDOWS_ROUNDS sets the number of rounds (default 10: the old rename failed in
// about one round in ten under Wine).
TEST_F(WindowsVisit, TwoDoorsLeavingTogetherBothEndWellWithWholeBulletins) {
  const char* asked = std::getenv("KORVANE_WINDOWS_ROUNDS");
  const int rounds = asked != nullptr ? std::max(1, std::atoi(asked)) : 10;
  std::ofstream(game.path / "KORVANE.PLR", std::ios::binary)
      << player_record("3", "ALICE", alice_grid, "010100", 25)
      << player_record("3", "CARLA", alice_grid, "010100", 25)
      << player_record("3", "DORA", alice_grid, "010100", 25);
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string alice_score = std::to_string(100000 + round);
    std::ofstream(game.path / "KORVANE.SCR", std::ios::binary)
        << score_record(3, "ALICE", std::stol(alice_score)) << score_record(3, "CARLA", 20)
        << score_record(3, "DORA", 10);
    std::vector<std::unique_ptr<StandInBbs>> nodes;
    for (const std::string name : {"Carla", "Dora"}) {
      // The port a stand-in listened on in the round before is no more.
      fs::remove(game.path / ("node" + std::to_string(nodes.size() + 1)) / "PORT");
      nodes.push_back(std::make_unique<StandInBbs>(build, game.path,
                                                   static_cast<int>(nodes.size()) + 1, name));
      ASSERT_TRUE(nodes.back()->call()) << nodes.back()->console;
    }
    const std::pair<std::string, std::string> to_the_top_ten[] = {
        {"continue...", "\r"}, {"CHOOSE AN OPPONENT", "!"}, {"Venmark", ""}};
    for (const auto& [shown, keys] : to_the_top_ten)
      for (auto& node : nodes) {
        ASSERT_TRUE(node->caller_sees(shown)) << shown << "\n" << node->received;
        node->send(keys);
      }
    // Both Enters at once: the two doors write the bulletins at the same moment.
    for (auto& node : nodes) node->send("\r");
    for (auto& node : nodes) EXPECT_EQ(node->door_status(), 0) << node->console;

    for (const bool ansi : {false, true}) {
      const fs::path bulletin = game.path / (ansi ? "KORVANE.ANS" : "KORVANE.BLT");
      expect_whole_bulletin(bulletin, ansi);
      EXPECT_NE(read_whole_file(bulletin).find(alice_score), std::string::npos) << bulletin;
    }
    expect_no_replacement_left(game.path);
    EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR")) << read_whole_file(game.path / "REPORT.ERR");
    if (::testing::Test::HasFailure()) break;
  }
}

// The BBS shows the ANSI bulletin on another node while a caller leaves: the stand-in holds
// it open for reading, as a BBS does. Shared for writing, the bulletin takes the new
// contents written over it; shared for reading only, it keeps the old ones, whole, and the
// visit log says so. Either way the visit ends well and the plain bulletin is new.
TEST_F(WindowsVisit, ABulletinTheBbsHoldsOpenLeavesTheVisitWhole) {
  const std::string old_bulletin = "the old bulletin\r\n";
  for (const std::string sharing : {"rw", "r"}) {
    SCOPED_TRACE("the BBS shares the bulletin: " + sharing);
    TempDirectory folder;
    write_configuration(folder.path, 25);
    std::ofstream(folder.path / "KORVANE.PLR", std::ios::binary)
        << player_record("3", "CARLA", alice_grid, "010100", 25);
    std::ofstream(folder.path / "KORVANE.SCR", std::ios::binary) << score_record(1, "CARLA", 4321);
    std::ofstream(folder.path / "KORVANE.ANS", std::ios::binary) << old_bulletin;
    StandInBbs bbs(build, folder.path, 1, "Carla", nullptr, {"--hold", "KORVANE.ANS", sharing});
    ASSERT_TRUE(bbs.call()) << bbs.console;
    const std::pair<std::string, std::string> steps[] = {
        {"continue...", "\r"}, {"CHOOSE AN OPPONENT", "!"}, {"Venmark", "\r"}};
    for (const auto& [shown, keys] : steps) {
      ASSERT_TRUE(bbs.caller_sees(shown)) << shown << "\n" << bbs.received << bbs.console;
      bbs.send(keys);
    }
    EXPECT_EQ(bbs.door_status(), 0) << bbs.console;

    expect_whole_bulletin(folder.path / "KORVANE.BLT", false);
    const std::string log_line = last_log_line(folder.path);
    if (sharing == "rw") {
      expect_whole_bulletin(folder.path / "KORVANE.ANS", true);
      EXPECT_NE(read_whole_file(folder.path / "KORVANE.ANS").find("4321"), std::string::npos);
      EXPECT_EQ(log_line.find("old bulletin kept"), std::string::npos) << log_line;
    } else {
      EXPECT_EQ(read_whole_file(folder.path / "KORVANE.ANS"), old_bulletin);
      EXPECT_NE(log_line.find("\t0\tthe player left the game; old bulletin kept: "),
                std::string::npos)
          << log_line;
      EXPECT_NE(log_line.find("KORVANE.ANS"), std::string::npos) << log_line;
    }
    expect_no_replacement_left(folder.path);
    EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"))
        << read_whole_file(folder.path / "REPORT.ERR");
  }
}

// What korvane.exe writes on standard output and standard error, run under Wine in folder
// with the arguments, and the status it ends with.
std::pair<std::string, int> run_door(const fs::path& build, const fs::path& folder,
                                     const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && WINEDEBUG=-all '" + wine() +
                              "' '" + (build / "korvane.exe").string() + "' " + arguments +
                              " 2>&1 </dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"popen failed", -1};
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The sysop's words on Windows: the help lists the options and ports there are (no
// --stdio, --port or --sysop-terminal, no /dev/ttyS port map), every exit status and the
// console's events; the check and the new season print paths with backslashes.
TEST_F(WindowsVisit, HelpAndToolsSpeakWindows) {
  const auto [help, help_status] = run_door(build, game.path, "--help");
  EXPECT_EQ(help_status, 0) << help;
  std::istringstream lines(help);
  std::vector<std::string> options;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("  --")) options.push_back(line.substr(2, line.find(' ', 2) - 2));
  for (const char* linux_only : {"--stdio", "--port", "--sysop-terminal"})
    EXPECT_EQ(std::count(options.begin(), options.end(), linux_only), 0) << linux_only;
  for (const char* there : {"--socket", "--drop-file", "--check", "--new-season"})
    EXPECT_EQ(std::count(options.begin(), options.end(), there), 1) << there;
  EXPECT_EQ(help.find("/dev/"), std::string::npos) << help;
  EXPECT_NE(help.find("\\\\.\\COM1"), std::string::npos) << help;
  for (const char* status : {"\n  1      ", "\n  9      ", "\n  128+N  console event: 129"})
    EXPECT_NE(help.find(status), std::string::npos) << status;

  fs::create_directory(game.path / "BULL");
  write_lines(game.path / "ALL.CFG",
              {"Demo Sysop", "Stand-in BBS", "1", ".", "NO", "BULL", "KORVANE.BLT", "KORVANE.ANS",
               "25", ""});
  const auto [check, check_status] = run_door(build, game.path, "--check ALL.CFG");
  EXPECT_NE(check.find("BULL\\KORVANE.BLT"), std::string::npos) << check;
  EXPECT_EQ(check.find("BULL/"), std::string::npos) << check;

  std::ofstream(game.path / "KORVANE.PLR", std::ios::binary)
      << player_record("1", "ALICE", alice_grid, "010100", 25);
  std::ofstream(game.path / "BULL" / "KORVANE.BLT", std::ios::binary) << "bulletin\r\n";
  const auto [season, season_status] = run_door(build, game.path, "--new-season ALL.CFG");
  EXPECT_EQ(season_status, 0) << season;
  EXPECT_NE(season.find("BULL\\KORVANE.BLT -> SEASON-"), std::string::npos) << season;
  EXPECT_NE(season.find("KORVANE.PLR -> SEASON-"), std::string::npos) << season;
  EXPECT_EQ(season.find('/'), std::string::npos) << season;
}

}  // namespace
