// The line the door leaves on standard error once the sysop's terminal is restored: how
// the visit ended, in words, and the exit status.
#include <gtest/gtest.h>

#include <functional>

#include "platform/linux/terminal_restore_linux.h"
#include "tests/door_in_terminal.h"
#include "tests/visit_endings.h"

namespace {

using namespace korvane::testing;
constexpr auto limit = std::chrono::seconds(30);

TEST(VisitEnd, LineSaysHowTheVisitEndedAfterTheTerminalIsRestored) {
  for (const VisitEnding& c : visit_endings()) {
    SCOPED_TRACE(c.ending);
    CallerOnComOne visit(c.minutes);
    ASSERT_TRUE(play_to_the_end(visit, c));
    const std::string& output = visit.door->output;
    const std::string expected_end =
        std::string(korvane::terminal_restore::final_reset) + "korvane: " + c.words +
        "; exit status " + std::to_string(c.status) + "\r\n";
    ASSERT_GE(output.size(), expected_end.size()) << output;
    EXPECT_EQ(output.substr(output.size() - expected_end.size()), expected_end);
    if (visit.caller.master >= 0) visit.caller.drain();
    EXPECT_FALSE(contains(visit.caller.received, "korvane:")) << visit.caller.received;
  }
}

// A terminal without an alternate screen (the Linux console) keeps the last picture: the
// line comes on the line below it, after the cursor was put at the start of the picture's
// last row, whatever the height of the terminal and of the picture (the console's 25 or
// 24 rows, or the size notice filling a smaller terminal).
TEST(VisitEnd, LineComesBelowThePictureOnATerminalWithoutAlternateScreen) {
  struct Case {
    unsigned short terminal_rows;
    std::string shown;             // on the terminal before the sysop presses F10
    std::string picture_last_row;  // its cursor address
  };
  const Case cases[] = {
      {25, "continue...", "\x1b[25;1H"},
      {40, "continue...", "\x1b[25;1H"},
      {24, "continue...", "\x1b[24;1H"},
      {20, "this one is 80x20", "\x1b[20;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal_rows);
    DemoDirectory directory;
    DoorInTerminal door({"LOCAL"}, directory.path, {{"TERM", "linux"}},
                        TerminalSetup::of_size(c.terminal_rows, 80));
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen(c.shown, 1, limit)) << door.output;
    door.type("\x1b[21~");  // F10
    const int status = door.finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // The restored terminal turns the line feed into CR LF.
    const std::string expected_end = c.picture_last_row + "\r\n" +
                                     korvane::terminal_restore::final_reset +
                                     "korvane: the sysop sent the caller back to the BBS; "
                                     "exit status 3\r\n";
    ASSERT_GE(door.output.size(), expected_end.size()) << door.output;
    EXPECT_EQ(door.output.substr(door.output.size() - expected_end.size()), expected_end);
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
