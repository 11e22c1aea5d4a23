// Visits of the real door whose game folder lies on a small file system that is full: a
// new player's fleet or its score record cannot be appended, or the bulletins cannot be
// written. The visit fails, and every file is left whole: the player, names and score
// files in step, the old bulletins as they were. A limit on the size of the files the
// door may write is met the same way.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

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

// Players named PLAYER 1, PLAYER 2, ..., and the last one `last_name` when given; all
// fleets are one ship cell in the top left corner.
std::string player_records(int count, const std::string& last_name = "") {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    std::string record = n == 1 ? std::string(3 - std::to_string(count).size(), ' ') +
                                      std::to_string(count)
                                : "   ";
    std::string name = n == count && !last_name.empty() ? last_name : "PLAYER " + std::to_string(n);
    name.resize(20, ' ');
    // Last visited in December: never free for a new player to take over.
    record += name + "1" + std::string(224, '0') + "121599" + "K";
    bytes += record;
  }
  return bytes;
}

// The names file's entries of those players: stored name, whole name, CR LF.
std::string name_records(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    std::string name = "PLAYER " + std::to_string(n);
    bytes += name + std::string(20 - name.size(), ' ') + name + std::string(78 - name.size(), ' ') +
             "\r\n";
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

// Lays out a game folder: the demo's LOCAL drop file and the game files given (an empty
// text writes no file).
void lay_out_game(const fs::path& folder, const std::string& players, const std::string& names,
                  const std::string& scores) {
  fs::copy_file(fs::path(KORVANE_SOURCE_DIR) / "demo" / "LOCAL", folder / "LOCAL");
  const std::pair<const char*, const std::string&> files[] = {
      {"KORVANE.PLR", players}, {"KORVANE.NAM", names}, {"KORVANE.SCR", scores}};
  for (const auto& [name, bytes] : files)
    if (!bytes.empty()) write_lines(folder / name, {bytes}, "");
}

// From the title, places a new player's five ships (the step that stores the fleet) and
// reads until the door ends; its wait status, or -1 when a screen or the end did not come.
int place_a_new_fleet(DoorInTerminal& door) {
  if (!door.read_until_seen("continue...", 1, time_limit)) return -1;
  door.type("\r");
  if (!door.read_until_seen("To Lock", 1, time_limit)) return -1;
  door.type("56" "256" "256" "256" "256");
  return door.finish(time_limit);
}

// The fleet's step writes the new player's names entry, then the fleet and the player
// count, then the score record: a write that fails undoes those before it, so the step
// is undone half-way in the real program, in the order the door writes.
TEST(FullDisk, NewPlayersAppendFailsAndLeavesTheFilesWholeAndInStep) {
  struct Case {
    const char* where;
    int players;  // records in KORVANE.PLR and entries in KORVANE.NAM, whose page has room
    int scores;   // records in KORVANE.SCR
  } cases[] = {
      // 16 players fill all but 16 bytes of the player file's page: the fleet's record
      // does not fit, after the names entry was written.
      {"at the player file", 16, 16},
      // 2 players leave room for a fleet; 113 score records fill all but 28 bytes of the
      // score file's page: the score record does not fit, after the names entry, the
      // fleet and the count were written.
      {"at the score file", 2, 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SmallGameFolder folder;
    if (!folder.mounted) GTEST_SKIP() << folder.why_not;
    const std::string players = player_records(c.players);
    const std::string names = name_records(c.players);
    const std::string scores = score_records(c.scores);
    lay_out_game(folder.path, players, names, scores);
    folder.fill();

    DoorInTerminal door({"LOCAL"}, folder.path);
    ASSERT_TRUE(door.started());
    const int status = place_a_new_fleet(door);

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

    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.PLR"), players);
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.NAM"), names);
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.SCR"), scores);
    EXPECT_EQ(fs::file_size(folder.path / "REPORT.ERR"), 0u);
  }
}

// A shot rewrites records in place, which needs no room; the bulletins at the end of the
// visit cannot be written (a new bulletin is written whole beside the old one), so the
// old ones stay whole, or, where there were none, none appear.
TEST(FullDisk, ShotIsStoredAndTheBulletinsStayWholeOrAbsent) {
  for (const bool old_bulletins : {true, false}) {
    SCOPED_TRACE(old_bulletins ? "old bulletins" : "no bulletins yet");
    SmallGameFolder folder;
    if (!folder.mounted) GTEST_SKIP() << folder.why_not;
    lay_out_game(folder.path, player_records(2, "SYSOP"), "", score_records(1));
    // SYSOP's record is from before the names file: the claim finds no room and the
    // names file stays empty.
    std::vector<std::string> expected_files = {"FILLER", "KORVANE.NAM", "KORVANE.PLR",
                                               "KORVANE.SCR", "LOCAL", "REPORT.ERR"};
    if (old_bulletins) {
      write_lines(folder.path / "KORVANE.BLT", {"the old plain bulletin"});
      write_lines(folder.path / "KORVANE.ANS", {"the old ANSI bulletin"});
      expected_files.insert(expected_files.begin() + 1, {"KORVANE.ANS", "KORVANE.BLT"});
    }
    folder.fill();

    DoorInTerminal door({"LOCAL"}, folder.path);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
    door.type("\r");
    ASSERT_TRUE(door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) << door.output;
    door.type("5");
    ASSERT_TRUE(door.read_until_seen("Open Fire", 1, time_limit)) << door.output;
    door.type("5");  // PLAYER 1's ship in the top left corner
    const auto hit_stored = [&] { return read_whole_file(folder.path / "KORVANE.PLR")[23] == '5'; };
    ASSERT_TRUE(door.read_until(hit_stored, time_limit)) << door.output;
    const int status = door.leave_through_top_ten(time_limit);

    EXPECT_TRUE(contains(door.output, "Error 61... Please Read REPORT.ERR")) << door.output;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 8);
    // SYSOP's score record, appended at the visit's start, holds the hit's 10 points.
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.SCR"),
              "  2" + score_records(1).substr(3) + "  2" + std::string(15, ' ') + "SYSOP" +
                  std::string(11, ' ') + "10");
    if (old_bulletins) {
      EXPECT_EQ(read_whole_file(folder.path / "KORVANE.BLT"), "the old plain bulletin\r\n");
      EXPECT_EQ(read_whole_file(folder.path / "KORVANE.ANS"), "the old ANSI bulletin\r\n");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The visit log is opened before its line fails to fit: it holds no part of one.
    std::erase(names, "KORVANE.LOG");
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.LOG"), "");
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.NAM"), "");
    EXPECT_TRUE(contains(door.output, "player record 2 was not claimed for SYSOP"))
        << door.output;
    EXPECT_EQ(names, expected_files);
  }
}

// Lines of ten bytes, bytes in all (a multiple of ten).
std::string old_lines(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "old line\r\n";
  return text;
}

// The door runs under a limit on the size of the files it writes (RLIMIT_FSIZE, as
// `prlimit --fsize` or a service manager sets it). The new player's record would take the
// player file past the limit: the kernel refuses the write as on a full disk, and the
// door reports error 61 and ends with the files whole. REPORT.ERR and KORVANE.LOG fall
// under the same limit: one with no room for its line keeps its old lines as they were.
TEST(FileSizeLimit, AWritePastTheLimitFailsAsOnAFullDiskAndEveryFileStaysWhole) {
  constexpr std::size_t limit = 4096;
  const std::string nearly_full = old_lines(limit - 16);
  struct Case {
    const char* where;
    std::string report_before;  // REPORT.ERR's lines before the visit
    std::string log_before;     // KORVANE.LOG's
    int status;
  } cases[] = {
      {"REPORT.ERR and KORVANE.LOG with room", "", "", 7},
      {"REPORT.ERR at the limit", nearly_full, "", 8},
      {"KORVANE.LOG at the limit", "", nearly_full, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDirectory folder;
    // 16 records end 16 bytes short of the limit: the new player's record does not fit.
    const std::string players = player_records(16);
    const std::string scores = score_records(16);
    lay_out_game(folder.path, players, "", scores);
    write_lines(folder.path / "REPORT.ERR", {c.report_before}, "");
    write_lines(folder.path / "KORVANE.LOG", {c.log_before}, "");
    TerminalSetup setup;
    setup.file_size_limit = limit;

    DoorInTerminal door({"LOCAL"}, folder.path, {}, setup);
    ASSERT_TRUE(door.started());
    const int status = place_a_new_fleet(door);

    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " : "status ")
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_TRUE(contains(door.output, "Error 61... Please Read REPORT.ERR")) << door.output;
    EXPECT_TRUE(contains(door.output, "Disk Full!! Better Check Your System!")) << door.output;
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.PLR"), players);
    EXPECT_EQ(read_whole_file(folder.path / "KORVANE.SCR"), scores);

    const std::string report = read_whole_file(folder.path / "REPORT.ERR");
    if (c.report_before.empty()) {
      EXPECT_TRUE(contains(report, " ERROR 61 on ")) << report;
      EXPECT_TRUE(contains(report, "Disk Full!! Better Check Your System!\r\n")) << report;
      EXPECT_EQ(report.rfind("\r\n"), report.size() - 2) << report;
    } else {
      EXPECT_EQ(report, c.report_before);
    }
    const std::string log = read_whole_file(folder.path / "KORVANE.LOG");
    if (c.log_before.empty()) {
      // One whole line, with the exit status in its fourth field.
      EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
      std::size_t at = 0;
      for (int tab = 0; tab < 3 && at != std::string::npos; ++tab) at = log.find('\t', at + 1);
      EXPECT_EQ(log.substr(at + 1, log.find('\t', at + 1) - at - 1), std::to_string(c.status))
          << log;
    } else {
      EXPECT_EQ(log, c.log_before);
      EXPECT_TRUE(contains(door.output, "the visit was not logged")) << door.output;
    }
  }
}

}  // namespace
