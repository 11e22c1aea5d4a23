/*
 * Tests the score-file functions against a simulated platform in a scratch directory, building
 * files byte by byte and comparing the bytes afterwards. They cover the first append and later
 * appends, the count in record 1, the search rule, reading, saving with its status bar, clamping
 * of large scores, failed writes that must leave the file as it was, and locking against a reader
 * on another node. Simulated write failures are set with sim.fail_write, and TearDown checks that
 * every test closed every file it opened.
 */
#include "store/score_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "store/locked_steps.h"
#include "terminal/colour.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

// A score record: count (3), name (20) and score (13), each given at full width.
std::string score_record(const std::string& count, const std::string& name,
                         const std::string& score) {
  // The width checks make a wrongly built record fail the test, instead of shifting every later
  // field.
  EXPECT_EQ(count.size(), 3u);
  EXPECT_EQ(name.size(), 20u);
  EXPECT_EQ(score.size(), 13u);
  return count + name + score;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override { door.clock.deadline = 24 * 3600; }
  // Holds on the failure paths too, where only RecordFile's destructor closes the file.
  void TearDown() override { EXPECT_EQ(sim.files().open_count(), 0); }

  std::string path() const { return dir.path() + "/" + score_file_name; }
  std::string file() const { return read_whole_file(path()); }
  void write_file(const std::string& bytes) const { write_whole_file(path(), bytes); }
  // Records 1 to n named as given, with score n × 10.
  void write_names(const std::vector<std::string>& names) const {
    std::string bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Record 1's count field holds the total; each later record's holds its own number, so four
      // names give "  4", "  2", "  3", "  4".
      std::string count = i == 0 ? std::to_string(names.size()) : std::to_string(i + 1);
      // Record n gets score n × 10, so record 2 reads back as 20.
      std::string score = std::to_string((i + 1) * 10);
      bytes += score_record(blanks(3 - count.size()) + count,
                            blanks(20 - names[i].size()) + names[i],
                            blanks(13 - score.size()) + score);
    }
    write_file(bytes);
  }

  ScratchDirectory dir;
  SimPlatform sim{dir.path()};
  DoorState door{sim};
};

TEST_F(ScoreFile, FirstAppendOnAMissingFileWritesRecordOne) {
  door.facts.player_name = "SYSOP";
  EXPECT_EQ(find_score_record(door.platform.files(), door.facts), 0);
  append_score_record(door.platform.files(), door.facts, door.game);
  EXPECT_EQ(door.game.score_record, 1);
  // One 36-byte record: count "  1", SYSOP right-justified in 20 columns (15 blanks), and score 0
  // right-justified in 13 columns (12 blanks).
  EXPECT_EQ(file(), "  1" + blanks(15) + "SYSOP" + blanks(12) + "0");
  EXPECT_EQ(find_score_record(door.platform.files(), door.facts), 1);
}

TEST_F(ScoreFile, AppendCountsInRecordOneAndNumbersTheNewRecord) {
  write_names({"ANN", "BOB", "CAT", "DAN"});
  std::string before = file();
  door.facts.player_name = "eve";

  append_score_record(door.platform.files(), door.facts, door.game);

  std::string expected = before;
  // Only record 1's count changes, from "  4" to "  5"; records 2 to 4 stay byte for byte.
  expected.replace(0, 3, "  5");
  // The player name "eve" is stored upper-cased.
  expected += "  5" + blanks(17) + "EVE" + blanks(12) + "0";
  EXPECT_EQ(file(), expected);
  EXPECT_EQ(door.game.score_record, 5);
}

// An append is two writes: the new record, then record 1's count. A door stopped before
// the second has never counted a record that is not there; one whose write fails leaves
// the file as it was.
TEST_F(ScoreFile, AppendWritesTheRecordBeforeTheCountAndUndoesBothWhenOneFails) {
  // Write 1 is the new fifth record; write 2 is the rewrite of record 1's count.
  for (int failing_write : {1, 2}) {
    SCOPED_TRACE(failing_write);
    write_names({"ANN", "BOB", "CAT", "DAN"});
    const std::string before = file();
    door.facts.player_name = "EVE";
    std::string at_failing_write;
    // The callback copies the file at the moment the write fails, so the test can check the state
    // a killed door would have left.
    sim.fail_write(score_file_name, failing_write, 28, ENOSPC,
                    [&] { at_failing_write = file(); });
    int error = 0;
    try {
      append_score_record(door.platform.files(), door.facts, door.game);
    } catch (const DoorError& failure) {
      error = failure.number;
    }
    EXPECT_EQ(error, error_number::disk_full);
    // Whole records present are the file size divided by 36, with a partial record rounded down.
    // Whether write 1 or write 2 fails, the stored count never exceeds that number.
    const int stored_count = std::stoi(at_failing_write.substr(0, 3));
    EXPECT_LE(stored_count, static_cast<int>(at_failing_write.size() / 36));
    if (failing_write == 2) {
      // When write 2 fails, the fifth record is already complete on disk.
      EXPECT_EQ(at_failing_write.substr(4 * 36), "  5" + blanks(17) + "EVE" + blanks(12) + "0");
    }
    // After the undo, the appended record is cut off and record 1 is back as it was.
    EXPECT_EQ(file(), before);
  }
}

// A shot's score save rewrites the record in place; one that fails part way puts the
// record back as it was.
TEST_F(ScoreFile, FailedSaveLeavesTheRecordAsItWas) {
  write_names({"ANN", "BOB"});
  const std::string before = file();
  door.game.score_record = 2;
  door.game.score = 120;
  // The save's only write fails, so the undo must restore record 2 from the copy taken before it.
  sim.fail_write(score_file_name, 1, 30, EIO);
  EXPECT_THROW(save_score(door), DoorError);
  EXPECT_EQ(file(), before);
}

TEST_F(ScoreFile, RefusesAThousandthRecordAndLeavesTheFileAlone) {
  // A single record whose count is already 999, so the next count would be 1000 and the append is
  // refused before anything is written.
  std::string before = score_record("999", blanks(17) + "ANN", blanks(12) + "7");
  write_file(before);
  door.facts.player_name = "BOB";
  try {
    append_score_record(door.platform.files(), door.facts, door.game);
    FAIL() << "a 1000th record was appended";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::disk_full);
  }
  EXPECT_EQ(file(), before);
}

TEST_F(ScoreFile, SearchGoesOnPastAMatchInRecordOneOnly) {
  struct Case {
    std::vector<std::string> names;
    std::string player;
    int found;
  };
  // BOB in records 1 and 3 finds 3, because a match in record 1 does not stop the search. BOB in
  // records 2 and 5 finds 2, because a later match does.
  const Case cases[] = {
      {{"BOB", "ANN", "BOB", "CAT"}, "BOB", 3},
      {{"ANN", "BOB", "CAT", "DAN", "BOB"}, "BOB", 2},
      {{"BOB", "ANN", "CAT"}, "BOB", 1},
      {{"ANN", "CAT"}, "BOB", 0},
      {{"ANN", "CAT"}, "cat", 2},
      // A name that begins with a blank never equals a field without its leading blanks.
      {{"ANN", "CAT"}, " CAT", 0},
      // A name stored with control bytes is found under the name start-up cleaned.
      {{"ANN", "eve\x1b[2J\x07", "CAT"}, "EVE_[2J_", 2},
      // The blank record past the end matches nobody, not even an empty name.
      {{"ANN"}, "", 0},
  };
  for (const Case& c : cases) {
    write_names(c.names);
    door.facts.player_name = c.player;
    EXPECT_EQ(find_score_record(door.platform.files(), door.facts), c.found)
        << "'" << c.player << "'";
  }
}

TEST_F(ScoreFile, ReadsTheScoreAndEveryRecordInOrder) {
  write_names({"ANN", "BOB", "CAT"});
  door.game.score_record = 2;
  read_score(door.platform.files(), door.game);
  // Record 2's score was written as 2 × 10.
  EXPECT_EQ(door.game.score, 20);

  std::vector<ScoreEntry> all = read_all_scores(door.platform.files());
  ASSERT_EQ(all.size(), 3u);
  // name_field keeps the stored leading blanks.
  EXPECT_EQ(all[0].name_field, blanks(17) + "ANN");
  EXPECT_EQ(all[2].name_field, blanks(17) + "CAT");
  EXPECT_EQ(all[2].score, 30);
}

TEST_F(ScoreFile, SaveChangesOnlyTheScoreFieldAndDrawsTheStatusBar) {
  write_names({"ANN", "BOB", "CAT"});
  std::string before = file();
  colour_filling(door.screen);
  door.facts.local_mode = true;
  door.game.score_record = 2;
  door.game.score = 120;
  door.game.shots_left_today = 5;

  save_score(door);

  std::string expected = before;
  // Record 2's score field starts at byte 36 + 23 and is 13 wide; 120 is right-justified behind 10
  // blanks.
  expected.replace(36 + 23, 13, blanks(10) + "120");
  EXPECT_EQ(file(), expected);

  // The bar is 80 characters. Columns 1 to 79 carry background 4, and column 80 keeps background
  // 0.
  std::string bar = "    SHOTS LEFT:  5" + blanks(16) + "SCORE: 120" + blanks(15) +
                    "[!] RETURN TO BBS" + blanks(4);
  ASSERT_EQ(bar.size(), 80u);
  EXPECT_EQ(sim.console().row_utf8(Row{22}), bar);
  EXPECT_EQ(sim.console().cell(Row{22}, Column{1}).background, 4);
  EXPECT_EQ(sim.console().cell(Row{22}, Column{79}).background, 4);
  EXPECT_EQ(sim.console().cell(Row{22}, Column{80}).background, 0);
}

TEST_F(ScoreFile, ScoresUseAllThirteenColumnsOfTheField) {
  struct Case {
    double score;
    std::string stored;
    double read_back;
  };
  const Case cases[] = {
      {1234567890123, "1234567890123", 1234567890123},
      // Beyond thirteen digits the largest score that fits is stored.
      {1e14, "9999999999999", 9999999999999},
  };
  colour_filling(door.screen);
  door.facts.local_mode = true;
  for (const Case& c : cases) {
    write_names({"ANN", "BOB", "CAT"});
    std::string before = file();
    door.game.score_record = 2;
    door.game.score = c.score;

    save_score(door);

    std::string expected = before;
    expected.replace(36 + 23, 13, c.stored);
    EXPECT_EQ(file(), expected) << c.stored;
    // Zeroed first, so the check below proves read_score set the score.
    door.game.score = 0;
    read_score(door.platform.files(), door.game);
    EXPECT_EQ(door.game.score, c.read_back) << c.stored;
    EXPECT_EQ(read_all_scores(door.platform.files()).at(1).score, c.read_back) << c.stored;
  }
}

// A step that would change the file waits while a door on another node reads it; reading
// steps share the file with that reader. A refused step writes nothing.
TEST_F(ScoreFile, ReadingStepsShareTheFileAndChangingStepsWaitForIt) {
  write_names({"ANN", "BOB"});
  std::string before = file();
  door.facts.player_name = "BOB";
  door.game.score_record = 2;
  door.game.score = 500;
  // A second Files on the same directory holds a shared lock, as a door on another node would.
  Files other_node(dir.path());
  FileHandle reading = other_node.open_records(score_file_name, 36, RecordLock::shared);
  // A short lock wait lets a blocked step give up quickly instead of stalling the test.
  sim.files().set_lock_wait(std::chrono::milliseconds(50));
  expect_only_changing_steps_wait({
      {"find the score record", [&] { find_score_record(door.platform.files(), door.facts); },
       false},
      {"read the score", [&] { read_score(door.platform.files(), door.game); }, false},
      {"read all scores", [&] { read_all_scores(door.platform.files()); }, false},
      {"append a score record",
       [&] { append_score_record(door.platform.files(), door.facts, door.game); }, true},
      {"save the score", [&] { save_score(door); }, true},
  });
  other_node.close(reading);
  // The steps that had to wait were refused and wrote nothing, so the file is unchanged.
  EXPECT_EQ(file(), before);
}

TEST_F(ScoreFile, StatusBarReachesTheCallerPieceByPiece) {
  write_names({"ANN"});
  colour_filling(door.screen);
  // The modem status register reports CTS, DSR and carrier, and the facts point at that port, so
  // the bar is sent to the caller and captured in sim.sent.
  sim.registers[0x3FE] = modem_register::cts | modem_register::dsr | modem_register::carrier;
  door.facts.modem_status_port = 0x3FE;
  door.game.score_record = 1;
  door.game.score = 0;
  door.game.shots_left_today = 0;

  save_score(door);

  // Row 22 is first blanked in 79 columns. Then each piece is placed by its own cursor move, from
  // right to left: the return hint at column 60, the score at 35, and the shots at 5.
  EXPECT_EQ(sim.sent, "\x1b[22;1H\x1b[0m\x1b[0;30;41m" + blanks(79) + "\x1b[22;60H" +
                          "[!] RETURN TO BBS" + "\x1b[22;35H" + "SCORE: 0" + "\x1b[22;5H" +
                          "SHOTS LEFT:  0");
}

}  // namespace
}  // namespace korvane
