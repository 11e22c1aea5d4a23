// The sysop's tools run as the real binary on a game folder: the players list, the top
// ten, a new season and the set-up check, with their exit statuses and the files they leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <map>

#include "game/visit_fixture.h"
#include "platform/files.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

std::string today(const char* format) {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// Runs the door with the arguments in the folder; its exit status (-1 when it did not
// exit) and its output with LF line ends.
struct ToolRun {
  ToolRun(const std::vector<std::string>& arguments, const fs::path& folder) {
    DoorInTerminal door(arguments, folder);
    const int wait_status = door.finish(time_limit);
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    for (char c : door.output)
      if (c != '\r') output += c;
  }
  int status = -1;
  std::string output;
};

// Every file under the folder with its bytes and modification time.
struct FolderContents {
  explicit FolderContents(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      files[fs::relative(entry.path(), folder).string()] = {
          entry.is_regular_file() ? read_whole_file(entry.path()) : "(folder)",
          entry.last_write_time()};
  }
  bool operator==(const FolderContents&) const = default;
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
};

// The demo folder's configuration (bulletins KORVANE.BLT and KORVANE.ANS in the folder)
// with a game of three players: SYSOP, whose visit would go to the opponent list, a
// ruined fleet and one afloat; and both bulletins.
struct FixtureGame : DemoDirectory {
  FixtureGame() {
    const std::string key = today("%m%d%y");
    write("KORVANE.PLR",
          player_record("  3", "SYSOP", grid_string({"11111", "1111", "111", "111", "11"}), key, 25) +
              player_record("  3", "MAREN HOLT", grid_string({"555555555555555", "55"}), key, 4) +
              player_record("  3", "TOBIAS WREN", grid_string({"15555", "111"}), key, 12));
    write("KORVANE.SCR", score_record(3, "SYSOP", 0) + score_record(2, "MAREN HOLT", 170) +
                             score_record(3, "TOBIAS WREN", 240));
    write("KORVANE.BLT", "plain top ten\r\n");
    write("KORVANE.ANS", "\x1b[2J\r\nansi top ten\r\n");
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
};

TEST(SysopTools, PlayersListReadsBackTheGameAndTouchesNothing) {
  FixtureGame game;
  const FolderContents before(game.path);
  const ToolRun run({"--players", "LOCAL"}, game.path);

  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* line :
       {"   1  SYSOP                            0     25     0  afloat",
        "   2  MAREN HOLT                     170      4    17  ruined",
        "   3  TOBIAS WREN                    240     12     4  afloat",
        "   1) TOBIAS WREN                    240\n   2) MAREN HOLT                     170\n"
        "   3) Venmark                         10\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_TRUE(FolderContents(game.path) == before) << "the players list changed the folder";
}

TEST(SysopTools, NewSeasonMovesTheGameWholeAndTheNextVisitStartsEmpty) {
  FixtureGame game;
  const FolderContents before(game.path);
  const ToolRun run({"--new-season", "LOCAL"}, game.path);

  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path season = game.path / ("SEASON-" + today("%Y-%m-%d"));
  EXPECT_NE(run.output.find("The next visit starts an empty game."), std::string::npos)
      << run.output;
  for (const char* name : {"KORVANE.PLR", "KORVANE.SCR", "KORVANE.BLT", "KORVANE.ANS"}) {
    EXPECT_FALSE(fs::exists(game.path / name)) << name;
    EXPECT_EQ(read_whole_file(season / name), before.files.at(name).first) << name;
    EXPECT_EQ(fs::last_write_time(season / name), before.files.at(name).second) << name;
  }

  // SYSOP had a fleet; now the visit asks for a new one.
  DoorInTerminal visit({"LOCAL"}, game.path);
  ASSERT_TRUE(visit.read_until_seen("continue...", 1, time_limit)) << visit.output;
  visit.type("\r");
  EXPECT_TRUE(visit.read_until_seen("To Lock", 1, time_limit)) << visit.output;
  EXPECT_EQ(visit.occurrences("CHOOSE AN OPPONENT"), 0);
}

// A door holding either file's lock, the other file free: the new season is refused and
// the folder stays as it was.
TEST(SysopTools, NewSeasonIsRefusedWhileADoorHoldsALock) {
  struct Case {
    const char* file;
    int record_length;
    korvane::RecordLock lock;
  } cases[] = {
      {"KORVANE.PLR", 255, korvane::RecordLock::shared},
      {"KORVANE.SCR", 36, korvane::RecordLock::exclusive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FixtureGame game;
    korvane::Files other_door(game.path.string());
    other_door.open_records(c.file, c.record_length, c.lock);
    const FolderContents before(game.path);
    const ToolRun run({"--new-season", "LOCAL"}, game.path);

    EXPECT_EQ(run.status, 9) << run.output;
    EXPECT_NE(run.output.find(std::string("no new season: ") + c.file +
                              " is locked by a door that is using the game; nothing was changed"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(FolderContents(game.path) == before)
        << "the refused new season changed the folder";
  }
}

// A move that fails after others have been made: a bulletin folder on another file
// system, which no move reaches. Everything goes back.
TEST(SysopTools, NewSeasonThatFailsPartWayPutsEveryFileBack) {
  FixtureGame game;
  const fs::path other_file_system = "/dev/shm";
  struct stat game_folder {}, other {};
  if (::stat(game.path.c_str(), &game_folder) != 0 ||
      ::stat(other_file_system.c_str(), &other) != 0 || game_folder.st_dev == other.st_dev)
    GTEST_SKIP() << "no second file system at " << other_file_system;
  const korvane::ScratchDirectory bulletins_folder(other_file_system);
  const fs::path bulletins = bulletins_folder.path();
  std::ofstream(bulletins / "KORVANE.BLT", std::ios::binary) << "plain top ten\r\n";
  write_lines(game.path / "SHM.CFG", {"Demo Sysop", "Korvane Demo BBS", "1", ".\\", "NO",
                                      bulletins.string() + "/", "KORVANE.BLT", "KORVANE.ANS",
                                      "25", ""});
  const FolderContents before(game.path);
  const ToolRun run({"--new-season", "shm.cfg"}, game.path);
  const std::string bulletin = read_whole_file(bulletins / "KORVANE.BLT");

  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("every file was put back where it was"), std::string::npos)
      << run.output;
  EXPECT_TRUE(FolderContents(game.path) == before) << "the failed new season changed the folder";
  EXPECT_EQ(bulletin, "plain top ten\r\n");
}

// Runs the door with the arguments in the folder, its standard output and error going to
// files elsewhere: the exit status (-1 when it did not exit) and the bytes of both.
struct RunToFiles {
  RunToFiles(const std::vector<std::string>& arguments, const fs::path& folder) {
    const korvane::ScratchDirectory outputs;
    const fs::path out_file = fs::path(outputs.path()) / "out";
    const fs::path error_file = fs::path(outputs.path()) / "errors";
    const pid_t child = ::fork();
    if (child == 0) {
      std::vector<char*> argv = {const_cast<char*>(KORVANE_BINARY)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT, 0600);
      const int errors = ::open(error_file.c_str(), O_WRONLY | O_CREAT, 0600);
      const int nothing = ::open("/dev/null", O_RDONLY);
      if (::chdir(folder.c_str()) != 0 || out < 0 || errors < 0 || nothing < 0 ||
          ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(errors, STDERR_FILENO) < 0 ||
          ::dup2(nothing, STDIN_FILENO) < 0)
        ::_exit(126);
      ::execv(KORVANE_BINARY, argv.data());
      ::_exit(127);
    }
    int wait_status = 0;
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
      status = WEXITSTATUS(wait_status);
    output = read_whole_file(out_file);
    errors = read_whole_file(error_file);
  }
  int status = -1;
  std::string output, errors;
};

// A real visit leaves the game and writes both bulletins; --top-ten then prints the same
// bytes, and leaves every file of the game as it was.
TEST(SysopTools, TopTenPrintsTheBulletinsTheDoorWroteAndTouchesNothing) {
  FixtureGame game;
  {
    DoorInTerminal visit({"LOCAL"}, game.path);
    ASSERT_TRUE(visit.read_until_seen("continue...", 1, time_limit)) << visit.output;
    visit.type("\r");
    ASSERT_TRUE(visit.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) << visit.output;
    visit.type("!");
    ASSERT_TRUE(visit.read_until_seen("continue...", 2, time_limit)) << visit.output;  // top ten
    visit.type("\r");
    ASSERT_EQ(visit.finish(time_limit), 0) << visit.output;
  }
  const std::string plain = read_whole_file(game.path / "KORVANE.BLT");
  const std::string ansi = read_whole_file(game.path / "KORVANE.ANS");
  ASSERT_NE(plain.find("TOBIAS WREN"), std::string::npos) << plain;
  const FolderContents before(game.path);

  const RunToFiles printed_plain({"--top-ten", "LOCAL"}, game.path);
  const RunToFiles printed_ansi({"--top-ten", "LOCAL", "--ansi"}, game.path);
  EXPECT_EQ(printed_plain.status, 0) << printed_plain.errors;
  EXPECT_EQ(printed_plain.output, plain);
  EXPECT_EQ(printed_ansi.status, 0) << printed_ansi.errors;
  EXPECT_EQ(printed_ansi.output, ansi);
  EXPECT_EQ(printed_plain.errors + printed_ansi.errors, "");
  EXPECT_TRUE(FolderContents(game.path) == before) << "the top ten changed the folder";
}

TEST(SysopTools, TopTenRefusesWithoutTouchingAnything) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{"--top-ten", "missing.cfg"}, 1, "korvane: cannot show the top ten: "},
      {{"--top-ten", "LOCAL", "--stdio"}, 2,
       "option '--top-ten' takes CONFIG and no other option but --ansi"},
      {{"--ansi", "LOCAL"}, 2, "option '--ansi' goes with '--top-ten' only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    FixtureGame game;
    const FolderContents before(game.path);
    const RunToFiles run(c.arguments, game.path);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_TRUE(FolderContents(game.path) == before) << "the refused top ten changed the folder";
  }
}

// A node's set-up as Synchronet runs it: the caller on standard I/O, the drop file named
// on the command line.
TEST(SysopTools, CheckPassesAGoodSetUpAndNamesEachBadOne) {
  struct Case {
    const char* set_up;
    std::function<void(const fs::path&)> make;
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  const std::vector<std::string> synchronet = {"--check", "node1.cfg", "--stdio", "--drop-file",
                                               "NODE1/DOOR.SYS"};
  const Case cases[] = {
      {"good", [](const fs::path&) {}, synchronet, 0, "A visit would start cleanly."},
      {"drop-file folder missing", [](const fs::path& p) { fs::remove_all(p / "NODE1"); },
       synchronet, 1, "the folder NODE1 of the drop file NODE1/DOOR.SYS does not exist"},
      {"drop file unreadable",
       [](const fs::path& p) {
         fs::remove(p / "NODE1" / "DOOR.SYS");
         fs::create_directory(p / "NODE1" / "DOOR.SYS");
       },
       synchronet, 1, "NODE1/DOOR.SYS is a folder, not the drop file"},
      {"bad drop-file name", [](const fs::path&) {},
       {"--check", "node1.cfg", "--drop-file", "NODE1/NOTES.TXT"}, 2,
       "option '--drop-file' needs a PATH whose file name is"},
      {"player file of the wrong length",
       [](const fs::path& p) { std::ofstream(p / "KORVANE.PLR", std::ios::binary) << "short"; },
       synchronet, 1, "KORVANE.PLR is 5 bytes long, which is no whole number of 255-byte records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_up);
    FixtureGame game;
    write_lines(game.path / "NODE1.CFG", {"Demo Sysop", "Korvane Demo BBS", "3", "NODE1\\", "NO",
                                          ".\\", "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    fs::create_directory(game.path / "NODE1");
    write_lines(game.path / "NODE1" / "DOOR.SYS", door_sys_lines("COM1:", "38400", "Carla Caller"));
    c.make(game.path);
    const FolderContents before(game.path);
    const ToolRun run(c.arguments, game.path);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_TRUE(FolderContents(game.path) == before) << "the check changed the folder";
  }
}

// A port whose device is no serial line (a plain file, /dev/null): the check refuses it
// with the error number that ends the visit, and the visit does end with it.
TEST(SysopTools, CheckRefusesAPortDeviceThatTheVisitRefuses) {
  for (const std::string device : {"plain-file", "/dev/null"}) {
    SCOPED_TRACE(device);
    FixtureGame game;
    write_lines(game.path / "NODE1.CFG", {"Demo Sysop", "Korvane Demo BBS", "3", ".\\", "NO",
                                          ".\\", "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    write_lines(game.path / "DOOR.SYS", door_sys_lines("COM1:", "2400", "Carla Caller"));
    game.write("plain-file", "");
    const std::vector<std::string> port = {"--port", "COM1=" + device};
    std::vector<std::string> check = {"--check", "node1.cfg"};
    check.insert(check.end(), port.begin(), port.end());
    const ToolRun run(check, game.path);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "COM1 is the device " + device +
                                         ", which is no serial line: a visit would end with "
                                         "error 68"))
        << run.output;

    std::vector<std::string> visit = port;
    visit.push_back("node1.cfg");
    const ToolRun visit_run(visit, game.path);
    EXPECT_EQ(visit_run.status, 7) << visit_run.output;
    EXPECT_TRUE(contains(read_whole_file(game.path / "REPORT.ERR"), " ERROR 68 on "))
        << read_whole_file(game.path / "REPORT.ERR");
  }
}

}  // namespace
