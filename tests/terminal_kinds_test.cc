// The sysop's console on terminals other than a UTF-8 one of 80x25: one of 80x24, a
// smaller one and their resizing, a locale without UTF-8, and a terminal that cannot place
// the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/visit_fixture.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

constexpr auto limit = std::chrono::seconds(20);

// Reads whatever the door draws in the next half second.
void let_it_settle(DoorInTerminal& door) {
  door.read_until([] { return false; }, std::chrono::milliseconds(500));
}

TEST(TerminalKinds, SmallTerminalShowsTheSizeNeededAndTheConsoleOnceResized) {
  DemoDirectory directory;
  DoorInTerminal door({"LOCAL"}, directory.path, {}, TerminalSetup::of_size(23, 80));
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.read_until_seen("at least 80x24; this one is 80x23.", 1, limit))
      << door.output;
  let_it_settle(door);
  EXPECT_FALSE(contains(door.output, "continue...")) << door.output;

  // The title screen, top to bottom, once the terminal is large enough, and all of it again
  // after the terminal was too small once more.
  const std::string top_and_bottom[] = {"A   B   C   D", "Rule The Seas", "continue..."};
  door.resize(25, 80);
  for (const std::string& text : top_and_bottom)
    ASSERT_TRUE(door.read_until_seen(text, 1, limit)) << text << "\n" << door.output;
  door.resize(20, 60);
  ASSERT_TRUE(door.read_until_seen("60x20.", 1, limit)) << door.output;
  door.resize(30, 100);
  for (const std::string& text : top_and_bottom)
    ASSERT_TRUE(door.read_until_seen(text, 2, limit)) << text << "\n" << door.output;

  // The door kept running all along: it still takes the sysop's keys.
  door.type("\r");
  EXPECT_TRUE(door.read_until_seen("To Lock", 1, limit)) << door.output;
}

// 80x24, the commonest window: the title whole, after a drop to the shell the first
// status line (name, title, rate) without the hot-key legend, and the game goes on. Each
// resize between 25 and 24 rows redraws the console.
TEST(TerminalKinds, TwentyFourRowsShowThePictureAndTheStatusLineAndPlay) {
  DemoDirectory directory;
  // The shell of the drop returns at once.
  DoorInTerminal door({"LOCAL"}, directory.path, {{"SHELL", "/bin/true"}},
                      TerminalSetup::of_size(25, 80));
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.read_until_seen("continue...", 1, limit)) << door.output;
  door.resize(24, 80);
  const std::string title[] = {"A   B   C   D", "Rule The Seas", "continue..."};
  for (const std::string& text : title)
    ASSERT_TRUE(door.read_until_seen(text, 2, limit)) << text << "\n" << door.output;

  const std::string status_line = "(Local)";
  const std::string legend = "[F10]=Return to BBS";
  door.type("\x1b" "d");  // Alt+D
  ASSERT_TRUE(door.read_until_seen("You may now resume", 1, limit)) << door.output;
  let_it_settle(door);
  EXPECT_EQ(door.occurrences(status_line), 1) << door.output;
  EXPECT_EQ(door.occurrences(legend), 0) << door.output;
  EXPECT_FALSE(contains(door.output, "needs a terminal")) << door.output;

  door.resize(25, 80);
  ASSERT_TRUE(door.read_until_seen(legend, 1, limit)) << door.output;
  ASSERT_TRUE(door.read_until_seen(status_line, 2, limit)) << door.output;
  door.resize(24, 80);
  ASSERT_TRUE(door.read_until_seen(status_line, 3, limit)) << door.output;
  let_it_settle(door);
  EXPECT_EQ(door.occurrences(legend), 1) << door.output;

  door.type("\r");
  EXPECT_TRUE(door.read_until_seen("To Lock", 1, limit)) << door.output;
}

TEST(TerminalKinds, LocaleDecidesBetweenUnicodeGlyphsAndTheTerminalsLineDrawing) {
  struct Case {
    std::string locale;
    bool utf8;
  };
  const Case cases[] = {{"C.UTF-8", true}, {"C", false}, {"POSIX", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    DemoDirectory directory;
    DoorInTerminal door({"LOCAL"}, directory.path, {{"LANG", c.locale}, {"LC_ALL", c.locale}});
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen("continue...", 1, limit)) << door.output;
    EXPECT_TRUE(contains(door.output, "Rule The Seas Of This Board!"));
    const bool eight_bit = std::any_of(door.output.begin(), door.output.end(),
                                       [](char byte) { return (byte & 0x80) != 0; });
    EXPECT_EQ(eight_bit, c.utf8);
    // The title's box drawing: "│" in UTF-8, else the terminal's line-drawing set
    // (xterm's is switched on by ESC ( 0).
    EXPECT_EQ(contains(door.output, "\xE2\x94\x82"), c.utf8);
    EXPECT_EQ(contains(door.output, "\x1b(0"), !c.utf8);
  }
}

// TERM=dumb on the sysop's side of a caller's visit on COM1: no picture, the terminal left
// as it was, and one word why on standard error with the key that ends the visit: the
// sysop's Ctrl+C, which the untouched terminal still turns into SIGINT, stops the door.
// (A local visit there has nobody to play it and ends at once: see NoConsole.)
TEST(TerminalKinds, TerminalWithoutCursorAddressingRunsTheVisitWithoutAPicture) {
  DemoDirectory directory;
  SecondTerminal caller;
  write_lines(directory.path / "NODE1.CFG", {"Demo Sysop", "Korvane Demo BBS", "3", ".", "NO",
                                             ".", "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  write_lines(directory.path / "DOOR.SYS", door_sys_lines("COM1:", "2400", "Carla Caller"));
  DoorInTerminal door({"--port", std::string("COM1=") + caller.name, "node1.cfg"},
                      directory.path, {{"TERM", "dumb"}});
  ASSERT_TRUE(door.started());
  const termios before = door.terminal_settings();
  const std::string notice =
      "korvane: the terminal (TERM=dumb) cannot place the cursor: the visit runs without the "
      "sysop's screen and hot keys; Ctrl+C ends the visit\r\n";
  ASSERT_TRUE(door.read_until_seen(notice, 1, limit)) << door.output;
  let_it_settle(door);
  EXPECT_EQ(door.output, notice);
  EXPECT_EQ(door.terminal_settings().c_lflag, before.c_lflag);

  door.type("\x03");
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  const std::string line = "korvane: the door was interrupted (SIGINT); exit status 130\r\n";
  EXPECT_EQ(door.occurrences(notice), 1) << door.output;
  ASSERT_GE(door.output.size(), line.size());
  EXPECT_EQ(door.output.substr(door.output.size() - line.size()), line);
}

// vt100's terminfo strings carry padding ($<5> after a cursor move): whatever the door
// writes on its terminal leaves it out, at the end of a game, on the sysop's F10 and on a
// signal alike, and the move below the picture still comes.
TEST(TerminalKinds, PaddedTerminalGetsNoPaddingAsText) {
  struct Ending {
    const char* name;
    std::function<void(DoorInTerminal&)> end;
    int status;
  };
  const auto play_and_leave = [](DoorInTerminal& door) {
    door.type("\r");
    ASSERT_TRUE(door.read_until_seen("To Lock", 1, limit)) << door.output;
    door.type(korvane::testing::simple_fleet_keys());
    ASSERT_TRUE(door.read_until_seen("CHOOSE AN OPPONENT", 1, limit)) << door.output;
    door.type("!");
    ASSERT_TRUE(door.read_until_seen("continue...", 2, limit)) << door.output;
    door.type("\r");
  };
  const Ending endings[] = {
      {"game left", play_and_leave, 0},
      {"F10", [](DoorInTerminal& door) { door.type("\x1bOx"); }, 3},
      {"SIGTERM", [](DoorInTerminal& door) { door.signal(SIGTERM); }, 128 + SIGTERM},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    DemoDirectory directory;
    DoorInTerminal door({"LOCAL"}, directory.path, {{"TERM", "vt100"}});
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen("continue...", 1, limit)) << door.output;
    ending.end(door);
    const int status = door.finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), ending.status);
    EXPECT_FALSE(contains(door.output, "$<")) << door.output;
    EXPECT_TRUE(contains(door.output, "\x1b[25;1H\r\n")) << door.output;
  }
}

}  // namespace
