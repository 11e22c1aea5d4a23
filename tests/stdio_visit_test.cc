// A caller from today's BBS software: the BBS runs the door with the caller's connection
// on standard input and output (here a pseudo-terminal whose master stands for the BBS)
// and names a per-node drop file on the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "game/visit_fixture.h"
#include "platform/cp437.h"
#include "tests/door_in_terminal.h"
#include "tests/line_feed_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// ALICE's carrier lies on row 1, columns 1 to 5, where the targeting cursor starts.
const std::string alice_grid = grid_string({"111110000000000", "000011110000000",
                                            "000000011100000", "000000000111000",
                                            "000000000001100"});

// A door folder with one configuration for every node, ALICE's and CARLA's fleets, and a
// drop file per node folder.
struct NodeFolder : DemoDirectory {
  NodeFolder() {
    write_lines(path / "ALL.CFG", {"Demo Sysop", "Korvane Demo BBS", "1", "C:\\NOWHERE", "NO",
                                   ".", "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    std::ofstream players(path / "KORVANE.PLR", std::ios::binary);
    players << player_record("2", "ALICE", alice_grid, "010100", 25)
            << player_record("2", "CARLA CALLER", alice_grid, "010100", 25);
  }
  // A DOOR.SYS with LF-only lines, as Linux BBS packages write it.
  fs::path door_sys(const std::string& node, const std::string& port) {
    fs::create_directories(path / node);
    write_lines(path / node / "door.sys", door_sys_lines(port, "2400", "Carla Caller"), "\n");
    return path / node / "door.sys";
  }
  std::string alice_cell(int row, int column) const {
    return read_whole_file(path / "KORVANE.PLR").substr(23 + 15 * (row - 1) + (column - 1), 1);
  }
  char carla_shots_letter() const { return read_whole_file(path / "KORVANE.PLR")[255 + 254]; }
};

// The caller's bytes until text has arrived; empty when it never did.
std::string caller_bytes_until(DoorInTerminal& door, const std::string& text) {
  return door.read_until_seen(text, 1, time_limit) ? door.output : "";
}

// Walks from the title through the opponent list into targeting ALICE, then fires once.
bool fire_first_shot(DoorInTerminal& door) {
  if (!door.read_until_seen("continue...", 1, time_limit)) return false;
  door.type("\r");
  if (!door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) return false;
  door.type("5");
  if (!door.read_until_seen("Open Fire", 1, time_limit)) return false;
  door.type("5");
  return door.read_until_seen("SCORE: 10", 1, time_limit);
}

TEST(StdioVisit, CallerGetsTheSameTitleBytesAsASerialCaller) {
  std::string serial_title;
  {
    NodeFolder folder;
    SecondTerminal caller;
    ASSERT_GE(caller.master, 0);
    DoorInTerminal door({"--port", std::string("COM1=") + caller.name, "--drop-file",
                         folder.door_sys("node1", "COM1:").string(), "all.cfg"},
                        folder.path);
    ASSERT_TRUE(door.read_until(
        [&] {
          caller.drain();
          return contains(caller.received, "continue...");
        },
        time_limit));
    serial_title = caller.received;
  }
  for (const std::string port : {"COM1:", "COM0:"}) {
    SCOPED_TRACE(port);
    NodeFolder folder;
    DoorInTerminal door({"--stdio", "--drop-file", folder.door_sys("node2", port).string(),
                         "ALL.CFG"},
                        folder.path);
    const std::string title = caller_bytes_until(door, "continue...");
    ASSERT_FALSE(title.empty()) << door.output;
    EXPECT_EQ(title, serial_title);
    EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
  }
}

// The sysop's hot keys as a terminal sends them, typed by the caller: none of them acts.
TEST(StdioVisit, NothingTheCallerTypesReachesASysopHotKey) {
  NodeFolder folder;
  const fs::path shell_marker = folder.path / "shell-ran";
  const fs::path shell = folder.path / "shell.sh";
  write_lines(shell, {"#!/bin/sh", "touch '" + shell_marker.string() + "'"}, "\n");
  fs::permissions(shell, fs::perms::owner_all);
  DoorInTerminal door({"--stdio", "--drop-file", folder.door_sys("node1", "COM1:").string(),
                       "ALL.CFG"},
                      folder.path, {{"SHELL", shell.string()}});
  ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
  const std::string hot_keys[] = {
      "\x1b" "d", "\x1b" "D", "\x1b[21~", "\x1b[18~", "\x1b[A", "\x1b[B", "\x1bOA", "\x1bOB",
      "\x1b[12~",
  };
  for (const std::string& keys : hot_keys) door.type(keys);
  door.type("\r");
  ASSERT_TRUE(door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) << door.output;
  const int status = door.leave_through_top_ten(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << door.output;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(shell_marker));
  EXPECT_FALSE(contains(door.output, "Sysop CHAT"));
  EXPECT_FALSE(contains(door.output, "Sysop has"));
}

// Walks from the title through the opponent list into targeting ALICE.
bool start_targeting(DoorInTerminal& door) {
  if (!door.read_until_seen("continue...", 1, time_limit)) return false;
  door.type("\r");
  if (!door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) return false;
  door.type("5");
  return door.read_until_seen("Open Fire", 1, time_limit);
}

// The caller's terminal keys at the targeting grid: F10 and F7 move nothing (their digits
// are no keys), Down and Right in their CSI and SS3 forms move as keypad 2 and 6 do, so
// the 5 fires once, at row 3, column 3 (water: a miss).
TEST(StdioVisit, CursorKeysAimAndFunctionKeysDoNothing) {
  NodeFolder folder;
  DoorInTerminal door({"--stdio", "--drop-file", folder.door_sys("node1", "COM1:").string(),
                       "ALL.CFG"},
                      folder.path);
  ASSERT_TRUE(start_targeting(door)) << door.output;
  for (const std::string keys : {"\x1b[21~", "\x1b[18~", "\x1b[B", "\x1bOB", "\x1b[C", "\x1bOC"})
    door.type(keys);
  door.type("5");
  const int status = door.leave_through_top_ten(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << door.output;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string expected = alice_grid;
  expected[15 * 2 + 2] = '2';
  EXPECT_EQ(read_whole_file(folder.path / "KORVANE.PLR").substr(23, 225), expected);
  EXPECT_EQ(folder.carla_shots_letter(), 'A' + 24) << "exactly one shot";
}

// What a BBS that converts code page 437 for a UTF-8 terminal sends on: the characters
// above 127 in UTF-8, the controls as they are.
std::string as_converting_bbs_sends(std::string_view door_bytes) {
  std::string sent;
  for (std::size_t i = 0; i < door_bytes.size(); ++i)
    sent += static_cast<unsigned char>(door_bytes[i]) > 127
                ? korvane::cp437_to_utf8(door_bytes.substr(i, 1))
                : std::string(1, door_bytes[i]);
  return sent;
}

// A caller on a terminal that takes a form feed for a line feed (xterm behind a BBS that
// converts code page 437, or a UTF-8 one): every screen clear of an ANSI caller still
// clears, so the placement screen of a new player shows nothing of the title. A MONO
// caller in code page 437 gets the bare form feed.
TEST(StdioVisit, ScreenIsClearedOnATerminalThatTakesFormFeedForLineFeed) {
  const struct {
    const char* charset;
    const char* graphics;  // DOOR.SYS: GR colour, NG mono
    bool cleared;
  } cases[] = {
      {"cp437", "GR", true}, {"utf-8", "GR", true}, {"utf-8", "NG", true}, {"cp437", "NG", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.graphics);
    NodeFolder folder;
    write_lines(folder.path / "door.sys",
                door_sys_lines("COM1:", "2400", "Nina New", "30", c.graphics), "\n");
    DoorInTerminal door({"--stdio", "--caller-charset", c.charset, "--drop-file", "door.sys",
                         "ALL.CFG"},
                        folder.path);
    ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
    door.type("\r");
    ASSERT_TRUE(door.read_until_seen("To Lock", 1, time_limit)) << door.output;
    EXPECT_EQ(contains(door.output, "\f\x1b[2J\x1b[H"), c.cleared) << door.output;
    if (!c.cleared) continue;
    LineFeedTerminal terminal;
    terminal.feed(c.charset == std::string("cp437") ? as_converting_bbs_sends(door.output)
                                                     : door.output);
    const std::string screen = terminal.all_rows();
    EXPECT_TRUE(contains(screen, "To Lock")) << screen;
    for (const std::string title : {"Rule The Seas", "Written by", "Please Thank",
                                    "continue...", "A   B   C", "║"})
      EXPECT_FALSE(contains(screen, title)) << title << "\n" << screen;
  }
}

// A hang-up after a shot (the BBS closes its side, which also sends SIGHUP), or SIGHUP
// alone: the carrier-loss exit within a second, the shot stored.
TEST(StdioVisit, HangUpAfterAShotEndsAsCarrierLossWithTheShotKept) {
  for (const bool close_the_line : {true, false}) {
    SCOPED_TRACE(close_the_line ? "line closed" : "SIGHUP");
    NodeFolder folder;
    DoorInTerminal door({"--stdio", "--drop-file", folder.door_sys("node1", "COM0:").string(),
                         "ALL.CFG"},
                        folder.path);
    ASSERT_TRUE(fire_first_shot(door)) << door.output;
    const auto hung_up = std::chrono::steady_clock::now();
    if (close_the_line)
      door.hang_up();
    else
      door.signal(SIGHUP);
    const int status = door.wait_for_exit(std::chrono::seconds(5));
    const auto took = std::chrono::steady_clock::now() - hung_up;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(folder.alice_cell(1, 1), "5");
    EXPECT_EQ(folder.carla_shots_letter(), 'A' + 24);
  }
}

// Standard error is often the caller's line too: the line that says how the visit ended
// goes to the system log, and nothing at all to standard error, here kept in a file.
TEST(StdioVisit, EndOfVisitLineStaysOffStandardError) {
  struct Case {
    std::string ending;
    bool hang_up;
    int status;
  };
  const Case cases[] = {{"caller leaves", false, 0}, {"caller hangs up", true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    NodeFolder folder;
    const fs::path error_file = folder.path / "stderr.txt";
    DoorInTerminal door({"--stdio", "--drop-file", folder.door_sys("node1", "COM1:").string(),
                         "ALL.CFG"},
                        folder.path, {}, TerminalSetup::with_standard_error(error_file));
    ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
    int status = -1;
    if (c.hang_up) {
      door.hang_up();
      status = door.wait_for_exit(time_limit);
    } else {
      door.type("\r");
      ASSERT_TRUE(door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) << door.output;
      status = door.leave_through_top_ten(time_limit);
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    ASSERT_TRUE(fs::exists(error_file));
    EXPECT_EQ(read_whole_file(error_file), "");
    EXPECT_FALSE(contains(door.output, "korvane:")) << door.output;
  }
}

}  // namespace
