// Start-up: the door state from the command tail to the deadline.
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/sim_platform.h"
#include "testing/configuration_file.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

// Times are in seconds from midnight, so 12 * hour is noon.
constexpr long minute = 60, hour = 3600;

// Members are built in declaration order: scratch before platform, which takes its path, and
// platform before door, which takes the platform.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : platform(scratch.path()), door(platform) {
    // Every test starts at noon on 03-15-1994, so deadlines count from 43,200 and the day key is
    // "031594".
    platform.set_time(12 * hour);
    platform.set_date("03-15-1994");
  }

  // A configuration naming DOOR.SYS in BBS\ and a DOOR.SYS for the caller.
  void write_remote_files(const std::string& port, const std::string& name,
                          const std::string& minutes) {
    // Unlike the set-up check's DOOR.SYS, the unset lines here hold "x", not blanks.
    scratch.write_lines("KORVANE.CFG", ConfigurationFile{}.lines());
    std::vector<std::string> lines(20, "x");
    lines[0] = port;
    lines[1] = "2400";
    lines[9] = name;
    lines[18] = minutes;
    lines[19] = "GR";
    scratch.write_lines("BBS/DOOR.SYS", lines);
  }

  // Runs the two halves of start-up in the order the header gives them.
  void start(const std::string& command_tail) {
    take_command_tail(door, command_tail, DoorSettings{});
    start_up(door);
  }

  // F7 is the chat key, armed only for remote visits; F10 is armed for both local and remote
  // visits.
  bool f7_armed() { return platform.hot_keys().armed(HotKeys::function(scan::f7)); }
  bool f10_armed() { return platform.hot_keys().armed(HotKeys::function(scan::f10)); }

  ScratchDirectory scratch;
  SimPlatform platform;
  DoorState door;
};

// "12-31-2001" gives "12", then the two characters from index 3, "31", then the last two, "01".
TEST(DayKey, IsMonthDayAndTwoDigitYear) {
  EXPECT_EQ(day_key_of("03-15-1994"), "031594");
  EXPECT_EQ(day_key_of("12-31-2001"), "123101");
}

TEST_F(StartUpTest, TheCommandTailLosesLeadingBlanksAndIsUpperCased) {
  struct Case {
    std::string tail, stored;
  };
  // A trailing blank survives because only leading blanks are removed; an empty tail stays empty.
  const Case cases[] = {
      {"  local", "LOCAL"},
      {"c:\\doors\\korvane.cfg ", "C:\\DOORS\\KORVANE.CFG "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    DoorSettings settings;
    settings.bonus_name = "FRED SMITH";
    // The same door is reused, and each call overwrites what the last one stored.
    take_command_tail(door, c.tail, settings);
    EXPECT_EQ(door.facts.command_tail, c.stored);
    EXPECT_EQ(door.facts.title_text, "Korvane V1.0c");
    EXPECT_EQ(door.facts.bonus_name, "FRED SMITH");
  }
}

TEST_F(StartUpTest, LocalInLowerCaseGivesALocalVisitForTheSysop) {
  start(" local");  // no configuration file exists: it is not read in local mode

  EXPECT_EQ(door.facts.command_tail, "LOCAL");
  EXPECT_EQ(door.facts.local_mode, 1);
  EXPECT_EQ(door.facts.rate_text, "Local");
  EXPECT_EQ(door.facts.player_name, "SYSOP");
  EXPECT_EQ(door.facts.drop_lines[drop_line::minutes], "999");
  EXPECT_EQ(door.facts.drop_lines[drop_line::graphics], "COLOR");
  // 999 minutes less one is 59,880 seconds past noon, 103,080 in all: beyond one day and not
  // wrapped.
  EXPECT_EQ(door.clock.deadline, 12 * hour + 59'880);
  EXPECT_FALSE(platform.serial_is_open());
  EXPECT_TRUE(f10_armed());
  EXPECT_FALSE(f7_armed());
  // The configuration is never read for LOCAL, so no BBS name is set.
  EXPECT_EQ(door.facts.bbs_name, "");
}

TEST_F(StartUpTest, SetsTheConstantsAndTheDayKey) {
  start("LOCAL");
  EXPECT_EQ(door.screen.line_feed, '\n');
  EXPECT_EQ(door.screen.solid_glyph, "\xDB\xDB\xDB");
  EXPECT_EQ(door.screen.medium_glyph, "\xB1\xB1\xB1");
  EXPECT_EQ(door.screen.light_glyph, "\xB0\xB0\xB0");
  EXPECT_EQ(door.screen.local_erase, "\x1d\x20\x1d");
  EXPECT_EQ(door.screen.remote_erase, "\x08\x20\x08");
  EXPECT_EQ(door.facts.day_key, "031594");
}

TEST_F(StartUpTest, ADropFileWithALocalPortGivesALocalVisitUnderTheDropName) {
  // A drop file naming COM0: makes the visit local, yet the configuration is still read first,
  // which is why the BBS name is set.
  write_remote_files("COM0:", "Long John Silverbeard Jr.", "30");
  start("korvane.cfg");

  EXPECT_EQ(door.facts.bbs_name, "THE HARBOUR BBS");
  EXPECT_EQ(door.facts.local_mode, 1);
  EXPECT_EQ(door.facts.rate_text, "Local");
  EXPECT_EQ(door.facts.player_name, "LONG JOHN SILVERBEAR");  // 25 characters cut to 20
  EXPECT_EQ(door.facts.drop_lines[drop_line::graphics], "COLOR");
  // 30 minutes from noon, less one, is 12 hours and 29 minutes.
  EXPECT_EQ(door.clock.deadline, 12 * hour + 29 * minute);
  EXPECT_FALSE(platform.serial_is_open());
  EXPECT_FALSE(f7_armed());
  EXPECT_TRUE(f10_armed());
}

// A visit at the console with no console to show it on ends before it begins, touching
// nothing; a remote visit needs none.
TEST_F(StartUpTest, ALocalVisitWithoutTheConsoleEndsBeforeItBegins) {
  // Both ways of being local end the visit; the COM1 caller goes on and opens its line with no
  // console.
  struct Case {
    std::string port, tail;
    bool ends;
  };
  const Case cases[] = {
      {"COM0:", "LOCAL", true},
      {"COM0:", "korvane.cfg", true},
      {"COM1:", "korvane.cfg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port + " " + c.tail);
    // A fresh folder per case, so the entry count belongs to this case alone.
    ScratchDirectory folder;
    SimPlatform machine(folder.path());
    machine.missing_console = "standard input is /dev/null, not a terminal";
    DoorState visit(machine);
    folder.write_lines(
        "KORVANE.CFG",
        ConfigurationFile{.drop_file_directory = ".", .bulletin_directory = "."}.lines());
    std::vector<std::string> lines(20, "x");
    lines[0] = c.port;
    folder.write_lines("DOOR.SYS", lines);
    const auto before = std::distance(std::filesystem::directory_iterator(folder.path()),
                                      std::filesystem::directory_iterator());
    take_command_tail(visit, c.tail, DoorSettings{});
    // -1 is kept only when start_up returns instead of ending the process.
    int status = -1;
    try {
      start_up(visit);
    } catch (const ProcessEnded& ended) {
      status = ended.status;
    }
    EXPECT_EQ(status, c.ends ? 2 : -1);
    EXPECT_EQ(machine.serial_is_open(), !c.ends);
    // The two notes are the lines no_console_for_local_visit gives: the reason first, then how to
    // start the door instead.
    ASSERT_EQ(machine.notes_at_end().size(), c.ends ? 2u : 0u);
    if (c.ends) {
      EXPECT_NE(machine.notes_at_end()[0].find(
                    "there is no console to show it on and take the sysop's keys from: "
                    "standard input is /dev/null, not a terminal"),
                std::string::npos)
          << machine.notes_at_end()[0];
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              before);
  }
}

// The name from the drop file is shown to other callers and stored: every control byte
// becomes '_' before it is cut to 20 characters; code page 437 and byte 255 stay.
TEST_F(StartUpTest, TheDropFileNameKeepsNoControlByte) {
  struct Case {
    std::string dropped, name;
  };
  // Escape, bell, tab, DEL and a lone CR each become '_'. In the fourth case the name is cut to 20
  // characters after that. Bytes 0xFF and 0x8E pass through unchanged while letters are
  // upper-cased.
  const Case cases[] = {
      {"Eve\x1b[2J\x1b]0;X\x07", "EVE_[2J_]0;X_"},
      {"tab\tdel\x7f nul", "TAB_DEL_ NUL"},
      {"Car\rla", "CAR_LA"},  // a lone CR inside the line
      {"\x1b[31mLong John Silverbeard", "_[31MLONG JOHN SILVE"},
      {"Zo\xff\x8e", "ZO\xff\x8e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scratch folder is shared, so write_remote_files overwrites the last case's files.
    SimPlatform machine(scratch.path());
    DoorState caller(machine);
    write_remote_files("COM0:", c.dropped, "30");
    take_command_tail(caller, "korvane.cfg", DoorSettings{});
    start_up(caller);
    EXPECT_EQ(caller.facts.player_name, c.name);
  }
}

TEST_F(StartUpTest, ARemoteCallerOpensTheSerialLine) {
  write_remote_files("COM1:", "Jane Doe", "30");
  start("KORVANE.CFG");

  EXPECT_EQ(door.facts.local_mode, 0);
  EXPECT_EQ(door.facts.player_name, "JANE DOE");
  // The open description comes from the port and rate lines of the drop file.
  EXPECT_EQ(platform.open_description, "COM1:2400,N,8,1,CS,DS,CD");
  EXPECT_EQ(door.facts.rate_text, "2400");
  EXPECT_EQ(door.facts.modem_status_port, 1022);
  EXPECT_FALSE(door.screen.colour_table[17].empty());  // "GR" gave the colour filling
  EXPECT_TRUE(f7_armed());  // the chat key, for remote visits only
  EXPECT_TRUE(f10_armed());
}

// A line the BBS hands over is the caller's whatever port the drop file names: the visit
// is remote, the line shows COM1's registers, and the rate and time come from the drop
// file as usual.
TEST_F(StartUpTest, AHandedOverLineIsRemoteWhateverPortTheDropFileNames) {
  struct Case {
    std::string port;
    LineSource line;
  };
  // COM0: would give a local visit with no line handed over; here it must stay remote.
  const Case cases[] = {
      {"COM0:", {LineSource::Kind::stdio}},
      {"COM1:", {LineSource::Kind::stdio}},
      {"COM4:", {LineSource::Kind::telnet_socket, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    SimPlatform machine(scratch.path());
    DoorState caller(machine);
    write_remote_files(c.port, "Jane Doe", "30");
    DoorSettings settings;
    settings.line = c.line;
    take_command_tail(caller, "KORVANE.CFG", settings);
    start_up(caller);

    EXPECT_EQ(caller.facts.local_mode, 0);
    EXPECT_EQ(machine.line_source, c.line);
    EXPECT_EQ(machine.open_description, "COM1:2400,N,8,1,CS,DS,CD");
    EXPECT_EQ(caller.facts.modem_control_port, 1020);
    EXPECT_EQ(caller.facts.modem_status_port, 1022);
    EXPECT_EQ(caller.facts.rate_text, "2400");
    // The time still comes from the drop file's 30 minutes on a handed-over line.
    EXPECT_EQ(caller.clock.deadline, 12 * hour + 29 * minute);
    EXPECT_TRUE(machine.hot_keys().armed(HotKeys::function(scan::f7)));
  }
}

TEST_F(StartUpTest, TheDeadlineIsOneMinuteBeforeTheTimeGranted) {
  struct Case {
    long start;
    std::string minutes;
    long deadline;
  };
  // "0", an empty text and "none" all grant no time, so the deadline is 60 seconds before the
  // start. 23:50 is 85,800, plus 1,800, less 60 gives 87,540. 1.5 minutes is 90 seconds, less 60,
  // gives 30 past noon.
  const Case cases[] = {
      {12 * hour, "0", 12 * hour - 60},
      {12 * hour, "", 12 * hour - 60},
      {12 * hour, "none", 12 * hour - 60},
      {23 * hour + 50 * minute, "30", 87'540},  // not reduced to one day
      {12 * hour, "1.5", 12 * hour + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    SimPlatform machine(scratch.path());
    DoorState fresh(machine);
    machine.set_time(c.start);
    write_remote_files("COM0", "Jane Doe", c.minutes);
    take_command_tail(fresh, "KORVANE.CFG", DoorSettings{});
    start_up(fresh);
    EXPECT_EQ(fresh.clock.deadline, c.deadline);
  }
}

TEST_F(StartUpTest, AMissingConfigurationFileFailsBeforeTheDropFile) {
  try {
    start("NOSUCH.CFG");
    FAIL() << "a missing configuration file was accepted";
  } catch (const DoorError& error) {
    // The configuration is read before the drop file, so its absence is the first failure.
    EXPECT_EQ(error.number, error_number::file_not_found);
  }
  // Hot keys are armed only at the end of start_up, so a failure before then leaves F10 unarmed.
  EXPECT_FALSE(f10_armed());  // no hot key before the end of start-up
}

TEST_F(StartUpTest, TheDropFileNamedOnTheCommandLineOutranksTheConfigurations) {
  write_remote_files("COM1:", "Configured Caller", "30");
  std::vector<std::string> lines(20, "x");
  lines[0] = "COM2:";
  lines[1] = "9600";
  lines[9] = "Node Two Caller";
  lines[18] = "30";
  lines[19] = "GR";
  // The file is written in lower case while the option spells it in capitals, and the caller is
  // still found.
  scratch.write_lines("node2/door.sys", lines);
  DoorSettings settings;
  settings.drop_file_path = "NODE2/DOOR.SYS";
  take_command_tail(door, "KORVANE.CFG", settings);
  start_up(door);

  EXPECT_EQ(door.facts.player_name, "NODE TWO CALLER");
  EXPECT_EQ(platform.open_description, "COM2:9600,N,8,1,CS,DS,CD");
}

// DOOR32.SYS names no port: a caller whose comm handle is no descriptor must not send
// the door to one of the host's serial ports.
TEST_F(StartUpTest, ADoor32CallerWithoutACommHandleOpensNoPort) {
  // Type "7" has the drop file read as BBS/DOOR32.SYS, and its second line gives the comm handle
  // -1.
  scratch.write_lines("KORVANE.CFG", ConfigurationFile{.drop_file_type = "7"}.lines());
  scratch.write_lines("BBS/DOOR32.SYS",
                      {"2", "-1", "38400", "Mystic", "1", "Jane Doe", "", "10", "30", "1", "1"});
  try {
    start("KORVANE.CFG");
    FAIL() << "the serial line was set up";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::bad_file_number);
  }
  // The name is stored before the line is set up, so it survives the failure that stops the serial
  // line.
  EXPECT_EQ(door.facts.player_name, "JANE DOE");
  EXPECT_FALSE(platform.serial_is_open());
  EXPECT_EQ(platform.open_description, "");
}

}  // namespace
}  // namespace korvane
