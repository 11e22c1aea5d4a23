// The sysop watches a visit on a terminal of their own (--sysop-terminal) while the caller
// is on standard I/O or a socket: the console is drawn there, the hot keys come from
// there, and a caller's line that stops taking output neither hangs the door nor hides
// its report.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

const std::string f10 = "\x1b[21~";

// A folder with one configuration and a DOOR.SYS for a caller named Dana.
struct Folder : DemoDirectory {
  Folder() {
    write_lines(path / "ALL.CFG", {"Demo Sysop", "Korvane Demo BBS", "1", ".", "NO", ".",
                                   "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    write_lines(path / "DOOR.SYS", door_sys_lines("COM1:", "19200", "Dana"));
  }
};

// Reads the sysop's terminal until text shows there.
bool sysop_sees(DoorInTerminal& door, SecondTerminal& sysop, const std::string& text,
                std::chrono::milliseconds within = time_limit) {
  return door.read_until(
      [&] {
        sysop.drain();
        return contains(sysop.received, text);
      },
      within);
}

TEST(SysopTerminal, ShowsTheConsoleAndTakesTheHotKeys) {
  Folder folder;
  SecondTerminal sysop;
  ASSERT_GE(sysop.master, 0);
  DoorInTerminal door({"--stdio", "--sysop-terminal", sysop.name, "--drop-file", "DOOR.SYS",
                       "ALL.CFG"},
                      folder.path);
  // The caller gets the title as bytes; the sysop sees it drawn on the other terminal.
  ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
  ASSERT_TRUE(sysop_sees(door, sysop, "continue...")) << sysop.received;
  const termios during{[&] {
    termios settings{};
    ::tcgetattr(sysop.slave, &settings);
    return settings;
  }()};
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);

  sysop.send(f10);
  ASSERT_TRUE(door.read_until_seen("Sysop has requested that you return to", 1, time_limit))
      << door.output;
  const int status = door.finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The sysop's terminal is given back as it was.
  termios after{};
  ::tcgetattr(sysop.slave, &after);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST(SysopTerminal, ADeviceThatIsNoTerminalIsRefusedBeforeAnythingIsTouched) {
  TempDirectory directory;
  for (const char* device : {"/dev/null", "/nonexistent-korvane-terminal"}) {
    SCOPED_TRACE(device);
    DoorInTerminal door({"--stdio", "--sysop-terminal", device, "node1.cfg"}, directory.path);
    const int status = door.finish(time_limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(contains(door.output, device)) << door.output;
    EXPECT_TRUE(fs::is_empty(directory.path));
  }
}

// A caller's connection that stops reading, with a small socket buffer so that the title
// screen already fills it.
struct StalledConnection {
  StalledConnection() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    const int smallest = 1;  // the kernel rounds it up to its least buffer
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  }
  ~StalledConnection() {
    for (int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  int ends[2] = {-1, -1};
};

// A visit whose caller is on such a connection, watched on the sysop's terminal.
class StalledVisit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(caller.ends[0], 0);
    ASSERT_GE(sysop.master, 0);
    door = std::make_unique<DoorInTerminal>(
        std::vector<std::string>{"--socket", std::to_string(caller.ends[0]), "--sysop-terminal",
                                 sysop.name, "--drop-file", "DOOR.SYS", "ALL.CFG"},
        folder.path);
  }
  std::string report() const { return read_whole_file(folder.path / "REPORT.ERR"); }

  Folder folder;
  SecondTerminal sysop;
  StalledConnection caller;
  std::unique_ptr<DoorInTerminal> door;
};

TEST_F(StalledVisit, ReportReachesTheConsoleAndTheLog) {
  // The send gives up after 30 seconds; the report and the exit pause follow.
  ASSERT_TRUE(sysop_sees(*door, sysop, "Error 24... Please Read REPORT.ERR",
                         std::chrono::seconds(50)))
      << sysop.received;
  const int status = door->wait_for_exit(std::chrono::seconds(10));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(contains(report(), "ERROR 24 on")) << report();
  EXPECT_TRUE(contains(report(), " Device Fault or Time Out. Check Your Modem."));
}

TEST_F(StalledVisit, FTenDuringTheStalledSendEndsTheVisitAtOnce) {
  // The console shows the title's first rows; reading on for a second leaves the door
  // waiting on the full line.
  ASSERT_TRUE(sysop_sees(*door, sysop, "A   B   C")) << sysop.received;
  sysop_sees(*door, sysop, "never shown", std::chrono::seconds(1));
  const auto pressed = std::chrono::steady_clock::now();
  sysop.send(f10);
  const int status = door->wait_for_exit(std::chrono::seconds(5));
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
}

}  // namespace
