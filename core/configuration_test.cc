// Reading the ten-line configuration file.
#include "core/configuration.h"

#include <gtest/gtest.h>

#include "core/door_state.h"
#include "platform/sim_platform.h"
#include "testing/configuration_file.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

class ConfigurationTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, scratch, then platform, then door, so the simulated
  // platform gets a directory that already exists and the door state holds a platform that is
  // already built; reordering these fields would break that.
  ConfigurationTest() : platform(scratch.path()), door(platform) {
    // read_configuration opens the file that facts.command_tail names, so every test writes
    // KORVANE.CFG into the scratch directory and points the tail at it.
    door.facts.command_tail = "KORVANE.CFG";
  }

  // A file whose line n (1-based) is lines[n - 1].
  void write_config(const std::vector<std::string>& lines) {
    scratch.write_lines("KORVANE.CFG", lines);
  }
  // The standard file with one line replaced.
  void write_config_with(int line, const std::string& text) {
    // Works on a copy, so the fixture's standard lines stay the same for every case in a loop.
    std::vector<std::string> lines = standard;
    // The line number is 1-based: write_config_with(5, ...) replaces lines[4], the locked rate,
    // and 9 replaces lines[8], the daily allowance.
    lines[static_cast<std::size_t>(line - 1)] = text;
    write_config(lines);
  }

  // Only the fields named here are set; the names, the drop file type "3" and the allowance 15
  // that the tests expect come from ConfigurationFile's own defaults. The rate 38400 is above the
  // cap, the drop directory lacks its trailing backslash and the bulletin directory already has
  // one.
  std::vector<std::string> standard = ConfigurationFile{.drop_file_directory = "c:\\doors\\bbs",
                                                        .locked_rate = "38400",
                                                        .bulletin_directory = "c:\\bulls\\",
                                                        .plain_bulletin = "korvane.txt",
                                                        .ansi_bulletin = "korvane.ans",
                                                        .unused = "last line"}
                                          .lines();

  ScratchDirectory scratch;
  SimPlatform platform;
  DoorState door;
};

TEST_F(ConfigurationTest, FillsEveryFieldUpperCasedAndClosesTheFile) {
  std::vector<std::string> lines = standard;
  lines.push_back("an eleventh line");
  write_config(lines);

  read_configuration(door.platform.files(), door.facts, door.game);

  EXPECT_EQ(door.facts.operator_name, "JAN SYSOP");
  EXPECT_EQ(door.facts.bbs_name, "THE HARBOUR BBS");
  EXPECT_EQ(door.facts.drop_file_type, "3");
  EXPECT_EQ(door.facts.drop_file_directory, "C:\\DOORS\\BBS\\");
  EXPECT_EQ(door.facts.locked_rate, "19200");
  EXPECT_EQ(door.facts.bulletin_directory, "C:\\BULLS\\");
  EXPECT_EQ(door.facts.plain_bulletin_name, "KORVANE.TXT");
  EXPECT_EQ(door.facts.ansi_bulletin_name, "KORVANE.ANS");
  EXPECT_EQ(door.facts.daily_allowance, 15);
  EXPECT_EQ(door.game.shots_left_today, 15);
  // No file is left open: the reader closed the file after its last read.
  EXPECT_EQ(platform.files().open_count(), 0);
}

// The operator's and the board's names reach the caller's screen: their control bytes
// are shown as '_'.
TEST_F(ConfigurationTest, NamesShownToTheCallerKeepNoControlByte) {
  std::vector<std::string> lines = standard;
  // ESC becomes '_', and the "[2J" that follows it stays as plain text.
  lines[0] = "Jan\x1b[2J Sysop";
  // BEL and DEL become '_', while \xff is above 127 and stays; upper_case changes only a to z, so
  // "]0;X" and \xff come back unchanged.
  lines[1] = "The \x1b]0;X\x07Harbour\x7f\xff";
  write_config(lines);

  read_configuration(door.platform.files(), door.facts, door.game);

  EXPECT_EQ(door.facts.operator_name, "JAN_[2J SYSOP");
  EXPECT_EQ(door.facts.bbs_name, "THE _]0;X_HARBOUR_\xff");
}

TEST_F(ConfigurationTest, DirectoriesEndInOneBackslash) {
  struct Case {
    std::string line, directory;
  };
  // An empty line gives a lone backslash. Trailing blanks are trimmed before the backslash check,
  // so "c:\\doors   " gets just one; leading blanks are kept, because the reader trims only the
  // right.
  const Case cases[] = {
      {"c:\\doors\\bbs", "C:\\DOORS\\BBS\\"},
      {"C:\\DOORS\\", "C:\\DOORS\\"},
      {"", "\\"},
      {"c:\\doors   ", "C:\\DOORS\\"},  // trailing blanks go before the rule
      {"  c:\\doors", "  C:\\DOORS\\"},  // leading blanks stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = standard;
    lines[3] = c.line;  // drop-file directory
    lines[5] = c.line;  // bulletin directory
    write_config(lines);
    read_configuration(door.platform.files(), door.facts, door.game);
    EXPECT_EQ(door.facts.drop_file_directory, c.directory);
    EXPECT_EQ(door.facts.bulletin_directory, c.directory);
  }
}

TEST_F(ConfigurationTest, LockedRateAboveNineteenTwoHundredIsCapped) {
  struct Case {
    std::string line, locked_rate;
  };
  // The cap compares numeric_value: "19201" and "115200 baud" (115200) are capped. "no" has the
  // value 0, so it stays as upper-cased text, and " NO" keeps its leading blank.
  const Case cases[] = {
      {"38400", "19200"}, {"19200", "19200"}, {"19201", "19200"}, {"2400", "2400"},
      {"no", "NO"},       {"NO   ", "NO"},    {" NO", " NO"},     {"115200 baud", "19200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write_config_with(5, c.line);
    read_configuration(door.platform.files(), door.facts, door.game);
    EXPECT_EQ(door.facts.locked_rate, c.locked_rate);
  }
}

TEST_F(ConfigurationTest, DailyAllowanceIsTheNumericValueOfLineNine) {
  struct Case {
    std::string line;
    long shots;
  };
  // "  7 shots" reads as 7, and "none" and "" have no number, so both give 0.
  const Case cases[] = {{"15", 15}, {"  7 shots", 7}, {"none", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Set to 99 first, so each case shows that the read replaced the count, even with 0.
    door.game.shots_left_today = 99;
    write_config_with(9, c.line);
    read_configuration(door.platform.files(), door.facts, door.game);
    EXPECT_EQ(door.facts.daily_allowance, c.shots);
    EXPECT_EQ(door.game.shots_left_today, c.shots);
  }
}

TEST_F(ConfigurationTest, ASecondReadReplacesTheFields) {
  write_config(standard);
  read_configuration(door.platform.files(), door.facts, door.game);
  write_config_with(2, "Another Board");
  read_configuration(door.platform.files(), door.facts, door.game);
  EXPECT_EQ(door.facts.bbs_name, "ANOTHER BOARD");
  // The directory is read from the file again, not from the field, so the second read cannot add a
  // second backslash.
  EXPECT_EQ(door.facts.drop_file_directory, "C:\\DOORS\\BBS\\");  // appended once, not twice
}

TEST_F(ConfigurationTest, NineLinesAreAReadPastTheEnd) {
  write_config(std::vector<std::string>(standard.begin(), standard.begin() + 9));
  try {
    read_configuration(door.platform.files(), door.facts, door.game);
    FAIL() << "a nine-line file was accepted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::input_past_end);
  }
}

TEST_F(ConfigurationTest, AMissingFileIsFileNotFound) {
  // This file is never written to the scratch directory, so opening it fails.
  door.facts.command_tail = "NOSUCH.CFG";
  try {
    read_configuration(door.platform.files(), door.facts, door.game);
    FAIL() << "a missing file was accepted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::file_not_found);
  }
}

}  // namespace
}  // namespace korvane
