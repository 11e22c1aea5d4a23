// The line the door leaves on standard error once the sysop's terminal is restored: how
// the visit ended, in words, and the exit status.
#include <gtest/gtest.h>

#include <functional>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

constexpr auto limit = std::chrono::seconds(30);
// What the terminal is given back last on every way out: scroll region, colours, cursor.
const std::string terminal_reset = "\x1b[r\x1b[0m\x1b[?25h";

// A caller on COM1 (a second pseudo-terminal) with the time the drop file grants; the
// sysop's console is the door's own terminal.
struct RemoteVisit {
  explicit RemoteVisit(const std::string& minutes) {
    write_lines(directory.path / "NODE1.CFG", {"Demo Sysop", "Korvane Demo BBS", "3", ".",
                                               "NO", ".", "KORVANE.BLT", "KORVANE.ANS", "25",
                                               ""});
    write_lines(directory.path / "DOOR.SYS",
                door_sys_lines("COM1:", "2400", "Carla Caller", minutes));
    door = std::make_unique<DoorInTerminal>(
        std::vector<std::string>{"--port", std::string("COM1=") + caller.name, "node1.cfg"},
        directory.path);
  }
  bool caller_sees(const std::string& text) {
    return door->read_until(
        [&] {
          caller.drain();
          return contains(caller.received, text);
        },
        limit);
  }

  DemoDirectory directory;
  SecondTerminal caller;
  std::unique_ptr<DoorInTerminal> door;
};

TEST(VisitEnd, LineSaysHowTheVisitEndedAfterTheTerminalIsRestored) {
  struct Case {
    std::string ending;
    std::string minutes;  // granted by the drop file
    std::function<bool(RemoteVisit&)> act;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"caller leaves the game", "30",
       [](RemoteVisit& visit) {
         if (!visit.caller_sees("continue...")) return false;
         visit.caller.send("\r");
         if (!visit.caller_sees("To Lock")) return false;
         visit.caller.send("!");
         if (!visit.caller_sees("Venmark")) return false;
         visit.caller.send("\r");
         return true;
       },
       0, "korvane: the player left the game; exit status 0"},
      {"caller hangs up", "30",
       [](RemoteVisit& visit) {
         if (!visit.caller_sees("continue...")) return false;
         ::close(visit.caller.master);
         visit.caller.master = -1;
         return true;
       },
       4, "korvane: the caller hung up; exit status 4"},
      {"no time granted", "0", [](RemoteVisit&) { return true; }, 5,
       "korvane: the player's time ran out; exit status 5"},
      {"sysop presses F10", "30",
       [](RemoteVisit& visit) {
         if (!visit.caller_sees("continue...")) return false;
         visit.door->type("\x1b[21~");
         return true;
       },
       3, "korvane: the sysop sent the caller back to the BBS; exit status 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    RemoteVisit visit(c.minutes);
    ASSERT_GE(visit.caller.master, 0);
    ASSERT_TRUE(visit.door->started());
    ASSERT_TRUE(c.act(visit)) << visit.caller.received << "\n--- console:\n" << visit.door->output;
    const int status = visit.door->finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string& output = visit.door->output;
    const std::string expected_end = terminal_reset + c.line + "\r\n";
    ASSERT_GE(output.size(), expected_end.size()) << output;
    EXPECT_EQ(output.substr(output.size() - expected_end.size()), expected_end);
    if (visit.caller.master >= 0) visit.caller.drain();
    EXPECT_FALSE(contains(visit.caller.received, "korvane:")) << visit.caller.received;
  }
}

// Without CONFIG or LOCAL the door still reports the bad file name on its screen, as it
// must; its last line then points to the help.
TEST(VisitEnd, RunWithoutArgumentsPointsToTheHelp) {
  TempDirectory directory;
  DoorInTerminal door({}, directory.path);
  ASSERT_TRUE(door.started());
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(contains(door.output, "Error 64")) << door.output;
  EXPECT_TRUE(contains(door.output, "Bad File Name")) << door.output;
  const std::string line =
      "korvane: a failure was reported and logged in REPORT.ERR; exit status 7; no CONFIG or "
      "LOCAL was given: see korvane --help\r\n";
  ASSERT_GE(door.output.size(), line.size());
  EXPECT_EQ(door.output.substr(door.output.size() - line.size()), line);
}

}  // namespace
