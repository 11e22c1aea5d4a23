// Runs the real door binary in a pseudo-terminal: its command line, and the terminal it
// leaves behind when it is told to stop.
#include "tests/door_in_terminal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

constexpr auto limit = std::chrono::seconds(20);

TEST(DoorProcess, HelpAndVersionPrintAndSucceed) {
  struct Case {
    std::string option;
    std::string expected;
  };
  const Case cases[] = {
      {"--help", "Usage: korvane [OPTIONS] CONFIG|LOCAL"},
      {"--version",
       "Korvane V1.0c\r\n"
       "Copyright (c) 2026 the Korvane authors; released under the MIT License.\r\n"},
  };
  for (const auto& c : cases) {
    TempDirectory directory;
    DoorInTerminal door({c.option}, directory.path);
    ASSERT_TRUE(door.started());
    const int status = door.finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << c.option << " status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.option;
    EXPECT_TRUE(contains(door.output, c.expected)) << door.output;
    EXPECT_TRUE(fs::is_empty(directory.path)) << c.option;
  }
}

TEST(DoorProcess, UsageErrorsTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--colour", "LOCAL"}, "unknown option '--colour'"},
      {{"--stdio", "LOCAL"}, "'--stdio' cannot be used with LOCAL"},
      {{"--drop-file", "NOTES.TXT", "node1.cfg"}, "option '--drop-file' needs a PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDirectory directory;
    DoorInTerminal door(c.arguments, directory.path);
    ASSERT_TRUE(door.started());
    const int status = door.finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(contains(door.output, c.message)) << door.output;
    EXPECT_TRUE(contains(door.output, "Usage: korvane")) << door.output;
    EXPECT_TRUE(fs::is_empty(directory.path));
  }
}

// The trap's report is on disk as soon as the trap has shown it, not only when the visit
// ends: a door killed during the exit pause leaves both lines in REPORT.ERR.
TEST(DoorProcess, ReportReachesTheDiskBeforeTheExitPauseEnds) {
  TempDirectory directory;
  DoorInTerminal door({"NODE9.CFG"}, directory.path);
  ASSERT_TRUE(door.started());
  // The explanation is shown after the report is written; the exit pause follows it.
  ASSERT_TRUE(door.read_until_seen("Properly.", 1, limit)) << door.output;
  door.signal(SIGKILL);
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the door ended before it was killed";

  const std::string report = read_whole_file(directory.path / "REPORT.ERR");
  const std::string incident = "*Korvane V1.0c ERROR 53 on ";
  const std::string explanation =
      " File Not Found. Either A File To This Door Is Missing, Or You Did Not Set Up\r"
      " The Paths In The .CFG Properly.\r\n";
  ASSERT_EQ(report.substr(0, incident.size()), incident) << report;
  ASSERT_GE(report.size(), explanation.size());
  EXPECT_EQ(report.substr(report.size() - explanation.size()), explanation) << report;
  EXPECT_EQ(report.find("\r\n"), report.size() - explanation.size() - 2) << report;
}

// Waits until the door has taken the terminal into its own mode and settled in a wait.
::testing::AssertionResult door_owns_terminal(DoorInTerminal& door) {
  if (!door.read_until(
          [&] { return (door.terminal_settings().c_lflag & (ICANON | ECHO)) == 0; }, limit))
    return ::testing::AssertionFailure() << "the door never took the terminal: " << door.output;
  door.read_until([] { return false; }, std::chrono::milliseconds(500));
  return ::testing::AssertionSuccess();
}

// The door takes the terminal into its own mode; SIGTERM must give it back as it was.
TEST(DoorProcess, TerminalIsRestoredAfterSigterm) {
  DemoDirectory directory;
  DoorInTerminal door({"LOCAL"}, directory.path);
  ASSERT_TRUE(door.started());
  const termios before = door.terminal_settings();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);
  ASSERT_TRUE(door_owns_terminal(door));

  door.signal(SIGTERM);
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const termios after = door.terminal_settings();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // The terminal's resets come last but for the line that says how the visit ended: the
  // scroll region's between saving and restoring the cursor, which it would send home.
  const std::string reset_and_line =
      "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h"
      "korvane: the door was told to stop (SIGTERM); exit status 143\r\n";
  ASSERT_GE(door.output.size(), reset_and_line.size());
  EXPECT_EQ(door.output.substr(door.output.size() - reset_and_line.size()), reset_and_line);
  // The alternate screen, if the door entered it, is left again.
  if (contains(door.output, "\x1b[?1049h")) {
    EXPECT_TRUE(contains(door.output, "\x1b[?1049l"));
  }
}

// A crash of the door itself must not leave the terminal in the door's mode either.
TEST(DoorProcess, TerminalIsRestoredAfterACrash) {
  DemoDirectory directory;
  DoorInTerminal door({"LOCAL"}, directory.path);
  ASSERT_TRUE(door.started());
  const termios before = door.terminal_settings();
  ASSERT_TRUE(door_owns_terminal(door));

  door.signal(SIGSEGV);
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const termios after = door.terminal_settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_TRUE(contains(door.output, "korvane: the door crashed on signal 11\r\n")) << door.output;
}

}  // namespace
