// Visits of the real door whose game folder lies on a small file system that is full: a
// new player's fleet or its score record cannot be appended. The visit fails, and the
// player and score files are left whole and in step.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

constexpr auto limit = std::chrono::seconds(30);
constexpr std::size_t page = 4096;  // what the file system gives a file at a time

// A game folder on a tmpfs of its own, mounted in a mount namespace of this test process
// so that no one else sees it; unmounted again at the end.
struct SmallGameFolder : TempDirectory {
  SmallGameFolder() {
    if (::unshare(CLONE_NEWNS) != 0) {
      why_not = std::string("no mount namespace of its own: ") + std::strerror(errno);
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_not = std::string("mounts cannot be made private: ") + std::strerror(errno);
    } else if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_not = std::string("no tmpfs may be mounted: ") + std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  ~SmallGameFolder() {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
  }

  // Takes every byte the file system has left.
  void fill() {
    std::ofstream filler(path / "FILLER", std::ios::binary);
    const std::string block(page, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }

  bool mounted = false;
  std::string why_not;
};

std::string player_records(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    std::string record = n == 1 ? std::string(3 - std::to_string(count).size(), ' ') +
                                      std::to_string(count)
                                : "   ";
    std::string name = "PLAYER " + std::to_string(n);
    name.resize(20, ' ');
    // Last visited in December: never free for a new player to take over.
    record += name + std::string(225, '0') + "121599" + "K";
    bytes += record;
  }
  return bytes;
}

std::string score_records(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n == 1 ? count : n);
    const std::string name = "PLAYER " + std::to_string(n);
    bytes += std::string(3 - number.size(), ' ') + number + std::string(20 - name.size(), ' ') +
             name + std::string(12, ' ') + "0";
  }
  return bytes;
}

TEST(FullDisk, NewPlayersAppendFailsAndLeavesBothFilesWholeAndInStep) {
  struct Case {
    const char* where;
    int players;  // records in KORVANE.PLR
    int scores;   // records in KORVANE.SCR
  } cases[] = {
      // 16 players fill all but 16 bytes of the player file's page: the fleet's record
      // does not fit.
      {"at the player file", 16, 16},
      // 2 players leave room for a fleet; 113 score records fill all but 28 bytes of the
      // score file's page: the score record does not fit.
      {"at the score file", 2, 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SmallGameFolder folder;
    if (!folder.mounted) GTEST_SKIP() << folder.why_not;
    fs::copy_file(fs::path(KORVANE_SOURCE_DIR) / "demo" / "LOCAL", folder.path / "LOCAL");
    const std::string players = player_records(c.players);
    const std::string scores = score_records(c.scores);
    write_lines(folder.path / "KORVANE.PLR", {players}, "");
    write_lines(folder.path / "KORVANE.SCR", {scores}, "");
    folder.fill();

    DoorInTerminal door({"LOCAL"}, folder.path);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen("continue...", 1, limit)) << door.output;
    door.type("\r");
    ASSERT_TRUE(door.read_until_seen("To Lock", 1, limit)) << door.output;
    door.type("56" "256" "256" "256" "256");  // five ships: the fleet is stored
    const int status = door.finish(limit);

    // The failure is on the screen; REPORT.ERR could not take it, and the visit's status
    // and last line say that it failed.
    EXPECT_TRUE(contains(door.output, "Error 61... Please Read REPORT.ERR")) << door.output;
    EXPECT_TRUE(contains(door.output, "Disk Full!! Better Check Your System!")) << door.output;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 8);
    EXPECT_TRUE(contains(door.output, "a failure came up while a failure was being reported; "
                                      "exit status 8"))
        << door.output;
    EXPECT_FALSE(fs::exists(folder.path / "KORVANE.BLT"));

    EXPECT_EQ(read_bytes(folder.path / "KORVANE.PLR"), players);
    EXPECT_EQ(read_bytes(folder.path / "KORVANE.SCR"), scores);
    EXPECT_EQ(fs::file_size(folder.path / "REPORT.ERR"), 0u);
  }
}

}  // namespace
