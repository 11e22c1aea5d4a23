// A local visit needs the sysop's console. Started as WWIV on Linux starts a door, with
// standard input /dev/null and standard output a log, a local visit (LOCAL, a DOOR32.SYS of
// comm type 0, a DOOR.SYS on COM0) ends at once with status 2, says on standard error what
// it found and which option puts the caller on the line, and touches no file; the set-up
// check says the same. On a terminal the same visits play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

// The folder of a node whose drop file makes a local visit: korvane.cfg names a DOOR.SYS
// (type 3) in the folder, and DOOR32.SYS beside it has comm type 0.
struct LocalNode : DemoDirectory {
  LocalNode() {
    write_lines(path / "korvane.cfg", {"Demo Sysop", "Korvane Demo BBS", "3", ".\\", "NO", ".\\",
                                       "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    write_lines(path / "DOOR.SYS", door_sys_lines("COM0:", "19200", "Carla Caller", "15180"));
    // Comm type 0 (local), handle 0, the rate, BBS, user number, real name, alias, security,
    // the time in minutes, emulation, node.
    write_lines(path / "DOOR32.SYS", {"0", "0", "38400", "WWIV", "1", "Carla Caller", "Carla",
                                      "100", "15180", "1", "1"});
  }
};

// Every file in the folder with its bytes.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[fs::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? read_whole_file(entry.path()) : "(folder)";
  return files;
}

// The door run in the folder with standard input /dev/null and standard output and error
// files elsewhere: its exit status (-1 when it did not end within the time limit) and what
// it wrote on each.
struct UnseenRun {
  UnseenRun(const std::vector<std::string>& arguments, const fs::path& folder) {
    const fs::path out = logs.path / "out", errors = logs.path / "errors";
    std::vector<char*> argv{const_cast<char*>(KORVANE_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int input = ::open("/dev/null", O_RDONLY);
      const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (::chdir(folder.c_str()) != 0 || input < 0 || output < 0 || error < 0 ||
          ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0)
        ::_exit(126);
      ::execv(KORVANE_BINARY, argv.data());
      ::_exit(127);
    }
    int wait_status = 0;
    const auto deadline = Clock::now() + time_limit;
    while (Clock::now() < deadline && ::waitpid(pid, &wait_status, WNOHANG) == 0) ::usleep(10'000);
    if (::waitpid(pid, &wait_status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    } else if (WIFEXITED(wait_status)) {
      status = WEXITSTATUS(wait_status);
    }
    output = read_whole_file(out);
    error_output = read_whole_file(errors);
  }

  TempDirectory logs;
  int status = -1;
  std::string output, error_output;
};

struct LocalVisit {
  const char* kind;
  std::vector<std::string> arguments;
  std::string found;  // how the door says the visit is local
  std::string cure;   // what it says to do instead
};

const LocalVisit local_visits[] = {
    {"LOCAL", {"LOCAL"}, "LOCAL is a visit at the console, but there is no console",
     "run it in a terminal, or show the console on another terminal with --sysop-terminal"},
    {"DOOR32.SYS comm type 0", {"--drop-file", "DOOR32.SYS", "korvane.cfg"},
     "the drop file DOOR32.SYS says the caller is at the console (a local visit), but there is "
     "no console",
     "start the door with --stdio; if on a TCP socket, with --socket FD; to show the console on "
     "another terminal, give --sysop-terminal PATH"},
    {"DOOR.SYS on COM0", {"korvane.cfg"},
     "the drop file DOOR.SYS says the caller is at the console (a local visit), but there is "
     "no console",
     "start the door with --stdio; if on a TCP socket, with --socket FD; to show the console on "
     "another terminal, give --sysop-terminal PATH"},
};

const std::string what_was_found =
    "there is no console to show it on and take the sysop's keys from: standard input is "
    "/dev/null and standard output is the file ";

TEST(NoConsole, ALocalVisitWithNobodyAtTheConsoleEndsAtOnceTouchingNoFile) {
  for (const LocalVisit& visit : local_visits) {
    SCOPED_TRACE(visit.kind);
    LocalNode node;
    const auto before = files_in(node.path);
    const UnseenRun run(visit.arguments, node.path);
    EXPECT_EQ(run.status, 2) << run.error_output;
    EXPECT_EQ(run.output, "");
    for (const std::string& says :
         {visit.found, what_was_found, visit.cure,
          std::string("korvane: a local visit found no console; nothing was touched; exit status "
                      "2\n")})
      EXPECT_TRUE(contains(run.error_output, says)) << says << "\n" << run.error_output;
    // No player or score file, no REPORT.ERR, no line in the visit log: no visit began.
    EXPECT_EQ(files_in(node.path), before);
  }
}

TEST(NoConsole, TheCheckSaysTheSame) {
  for (const LocalVisit& visit : local_visits) {
    SCOPED_TRACE(visit.kind);
    LocalNode node;
    // --check CONFIG, then the visit's other options.
    std::vector<std::string> check = {"--check", visit.arguments.back()};
    check.insert(check.end(), visit.arguments.begin(), visit.arguments.end() - 1);
    const auto before = files_in(node.path);
    const UnseenRun run(check, node.path);
    EXPECT_EQ(run.status, 1) << run.output << run.error_output;
    for (const std::string& says : {visit.found, what_was_found, visit.cure})
      EXPECT_TRUE(contains(run.output, says)) << says << "\n" << run.output;
    EXPECT_EQ(files_in(node.path), before);
  }
}

// On a terminal the same visits play: the title, then the fleet placement.
TEST(NoConsole, OnATerminalTheLocalVisitsPlay) {
  for (const LocalVisit& visit : local_visits) {
    SCOPED_TRACE(visit.kind);
    LocalNode node;
    DoorInTerminal door(visit.arguments, node.path);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
    door.type("\r");
    EXPECT_TRUE(door.read_until_seen("To Lock", 1, time_limit)) << door.output;
    door.signal(SIGTERM);
    door.finish(time_limit);
  }
}

// A terminal that cannot place the cursor shows no console and reads no keys: a local
// visit there has nobody to play it either.
TEST(NoConsole, ATerminalThatCannotPlaceTheCursorIsNoConsole) {
  LocalNode node;
  DoorInTerminal door({"LOCAL"}, node.path, {{"TERM", "dumb"}});
  ASSERT_TRUE(door.started());
  const int status = door.finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << door.output;
  EXPECT_EQ(WEXITSTATUS(status), 2) << door.output;
  EXPECT_TRUE(contains(door.output, "there is no console to show it on and take the sysop's keys "
                                    "from: the terminal (TERM=dumb) cannot place the cursor"))
      << door.output;
}

}  // namespace
