// The set-up check: what a good set-up would use, and each kind of fault named in plain
// words, with nothing in the folder changed.
#include "startup/setup_check.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sim_platform.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The twenty lines of a DOOR.SYS for a caller on COM1.
std::vector<std::string> door_sys(const std::string& port, const std::string& name,
                                  const std::string& minutes) {
  // Each line left out stays empty, and the good set-up still reports no problem. So the check
  // needs only the port (index 0), the rate (1), the name (9), the minutes (18) and the graphics
  // letters (19).
  std::vector<std::string> lines(20, "");
  lines[0] = port;
  lines[1] = "2400";
  lines[9] = name;
  lines[18] = minutes;
  lines[19] = "GR";
  return lines;
}

// Builds records × length blanks and puts the count, right-aligned, in the first three bytes. For
// example, records(2, 2, 255) is 510 bytes that start with "  2": count_text is "2", so it
// replaces position 2. A count of 999 fills all three bytes.
std::string records(int count, int records, int length) {
  std::string bytes(static_cast<std::size_t>(records * length), ' ');
  const std::string count_text = std::to_string(count);
  bytes.replace(3 - count_text.size(), count_text.size(), count_text);
  return bytes;
}

// A node's set-up as a BBS would have it: NODE1.CFG naming a DOOR.SYS in NODE1\, the
// bulletins in BLT\, a game of two players, and COM1 on a device that exists.
// A path written with '/' as the machine's files spell it ('\\' on Windows).
std::string with_separators(std::string path) {
  // On a machine whose separator is already '/', the string comes back unchanged. Elsewhere,
  // expected texts built with '/' still match the paths the check prints.
  for (char& c : path)
    if (c == '/') c = static_cast<char>(fs::path::preferred_separator);
  return path;
}

// Each test builds its own, so a fault made in one case never reaches the next.
struct NodeSetUp {
  NodeSetUp() : sim(scratch.path()) {
    scratch.write_lines("NODE1.CFG", {"Sysop", "The Harbour BBS", "3", "NODE1\\", "NO", "BLT\\",
                                      "KORVANE.BLT", "KORVANE.ANS", "25", ""});
    scratch.write_lines("NODE1/DOOR.SYS", door_sys("COM1:", "Carla Caller", "30"));
    scratch.write_bytes("BLT/KORVANE.BLT", "old bulletin\r\n");
    // Two players: two 255-byte player records and two 36-byte score records, each counting 2. No
    // names file is written, so a good set-up reports it as not there yet.
    scratch.write_bytes("KORVANE.PLR", records(2, 2, 255));
    scratch.write_bytes("KORVANE.SCR", records(2, 2, 36));
    // COM1's device only has to exist. COM2's ttyS1 is never written, which is how the
    // missing-device case arises.
    scratch.write_bytes("ttyS0", "");
  }
  // Runs the visit's start-up only up to the command tail and day key, then hands over COM1 and
  // COM2. COM3 and COM4 have no device here, and the console is present because missing_console
  // keeps its empty default.
  SetupReport check(const DoorSettings& settings = {}, const std::string& config = "NODE1.CFG") {
    DoorState door(sim);
    take_command_tail(door, config, settings);
    // take_command_tail leaves the day key unset, so it is set here from the simulated date, as
    // start_up would set it.
    door.facts.day_key = day_key_of(sim.date());
    return check_setup(door, {{"COM1", path("ttyS0")}, {"COM2", path("ttyS1")}});
  }
  // A file of the set-up as the check names it.
  std::string path(const std::string& name) const {
    // The spelling matches what the check prints, so whole "what: value" lines can be compared.
    return with_separators(scratch.path() + "/" + name);
  }

  ScratchDirectory scratch;
  SimPlatform sim;
};

// Each line ends in a newline. The result is also the failure message, so the report shows one
// entry per line.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Searches the joined text, so a part of any single entry is enough to match.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  return joined(lines).find(part) != std::string::npos;
}

TEST(SetupCheck, AGoodSetUpShowsWhatTheVisitWouldUseAndChangesNothing) {
  NodeSetUp setup;
  fs::remove(setup.path("KORVANE.SCR"));
  // The player file is read under a shared lock. An unchanged write time afterwards shows it was
  // not written.
  const auto before = fs::last_write_time(setup.path("KORVANE.PLR"));
  const SetupReport report = setup.check();

  EXPECT_TRUE(report.problems.empty()) << joined(report.problems);
  for (const std::string& use :
       {"drop file:       " + setup.path("NODE1/DOOR.SYS"), std::string("player name:     CARLA CALLER"),
        "line:            serial port COM1 on " + setup.path("ttyS0"), std::string("rate:            2400"),
        std::string("time:            30 minutes granted"),
        "player file:     " + setup.path("KORVANE.PLR") + ", 2 of 999 records",
        "names file:      " + setup.path("KORVANE.NAM") + " (not there yet",
        "score file:      " + setup.path("KORVANE.SCR") + " (not there yet",
        "plain bulletin:  " + setup.path("BLT/KORVANE.BLT"),
        "ANSI bulletin:   " + setup.path("BLT/KORVANE.ANS")})
    EXPECT_TRUE(mentions(report.uses, use)) << use << "\n" << joined(report.uses);
  EXPECT_FALSE(fs::exists(setup.path("KORVANE.SCR")));
  EXPECT_FALSE(fs::exists(setup.path("BLT/KORVANE.ANS")));
  EXPECT_EQ(fs::last_write_time(setup.path("KORVANE.PLR")), before);
}

// Each case spoils one thing in the good set-up and expects exactly one problem. A fault therefore
// must not bring follow-on problems with it.
TEST(SetupCheck, EachFaultIsNamed) {
  struct Case {
    const char* fault;
    std::function<void(NodeSetUp&)> make;
    std::string problem;  // a part of the one problem found
  };
  // Worked lengths: two 255-byte records plus two bytes is 512, no multiple of 255. 150 is one and
  // a half 100-byte records. records(0, 2, 36) is 72 bytes, two score records counting 0.
  // records(5, 2, 255) counts more records than its 510 bytes hold.
  const Case cases[] = {
      {"configuration missing", [](NodeSetUp& s) { fs::remove(s.path("NODE1.CFG")); },
       "/NODE1.CFG does not exist"},
      {"configuration short",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1.CFG", {"Sysop", "BBS", "3"}); },
       "has fewer than the ten lines it needs"},
      {"no drop-file type",
       [](NodeSetUp& s) {
         s.scratch.write_lines("NODE1.CFG", {"Sysop", "BBS", "9", "NODE1\\", "NO", "BLT\\",
                                             "KORVANE.BLT", "KORVANE.ANS", "25", ""});
       },
       "configuration line 3 is \"9\", which names no drop-file type"},
      {"drop-file folder missing", [](NodeSetUp& s) { fs::remove_all(s.path("NODE1")); },
       "/NODE1 of the drop file "},
      {"drop file missing", [](NodeSetUp& s) { fs::remove(s.path("NODE1/DOOR.SYS")); },
       "/NODE1/DOOR.SYS does not exist"},
      {"drop file a folder",
       [](NodeSetUp& s) {
         // The drop file is removed first so a folder of the same name can take its place.
         fs::remove(s.path("NODE1/DOOR.SYS"));
         fs::create_directory(s.path("NODE1/DOOR.SYS"));
       },
       "NODE1/DOOR.SYS is a folder, not the drop file"},
      {"drop file short",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1/DOOR.SYS", {"COM1:", "2400", "", ""}); },
       "/NODE1/DOOR.SYS has fewer lines than its format needs"},
      {"no player name",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1/DOOR.SYS", door_sys("COM1:", "  ", "30")); },
       "gives no player name"},
      {"no time granted",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1/DOOR.SYS", door_sys("COM1:", "Carla", "1")); },
       "grants \"1\" minutes: the visit would end as soon as it starts"},
      {"unknown port",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1/DOOR.SYS", door_sys("COM7:", "Carla", "30")); },
       "the drop file names the port \"COM7\": the door drives COM1 to COM4 only"},
      {"port device missing",
       [](NodeSetUp& s) { s.scratch.write_lines("NODE1/DOOR.SYS", door_sys("COM2:", "Carla", "30")); },
       "which does not exist: a visit would end with error 53; name another with --port "
       "COM2=DEVICE"},
      // What the machine says a visit's open would refuse (on Linux: a plain file,
      // /dev/null), with the visit's error number.
      {"port device no serial line",
       [](NodeSetUp& s) {
         // The device file still exists; it is the simulated open that refuses it. The check must
         // then report the refusal, with the visit's error number, instead of "does not exist".
         s.sim.serial_refusal = DoorError(error_number::device_unavailable, "no serial device");
       },
       "/ttyS0, which is no serial line: a visit would end with error 68; name another with "
       "--port COM1=DEVICE"},
      {"player file of the wrong length",
       [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.PLR", records(2, 2, 255) + "  "); },
       "KORVANE.PLR is 512 bytes long, which is no whole number of 255-byte records"},
      {"names file of the wrong length",
       [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.NAM", std::string(150, ' ')); },
       "KORVANE.NAM is 150 bytes long, which is no whole number of 100-byte records"},
      {"player count above the records",
       [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.PLR", records(5, 2, 255)); },
       "KORVANE.PLR counts 5 records, but the file holds 2"},
      {"score count blank",
       [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.SCR", std::string(72, ' ')); },
       "KORVANE.SCR should count its records but holds \"\""},
      {"score count zero",
       [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.SCR", records(0, 2, 36)); },
       "KORVANE.SCR counts no records, but the file holds 2"},
      {"game full", [](NodeSetUp& s) { s.scratch.write_bytes("KORVANE.PLR", records(999, 999, 255)); },
       "holds 999 records, as many as it can count"},
      {"game file a folder",
       [](NodeSetUp& s) {
         // As with the drop file, the score file is removed so a folder can stand at its path.
         fs::remove(s.path("KORVANE.SCR"));
         fs::create_directory(s.path("KORVANE.SCR"));
       },
       "KORVANE.SCR is a folder, not the score file"},
      {"bulletin folder missing", [](NodeSetUp& s) { fs::remove_all(s.path("BLT")); },
       "/BLT (configuration line 6) does not exist"},
      {"bulletin a folder",
       [](NodeSetUp& s) {
         // The bulletin folder still exists; only the plain bulletin's name is taken by a folder.
         fs::remove(s.path("BLT/KORVANE.BLT"));
         fs::create_directory(s.path("BLT/KORVANE.BLT"));
       },
       "BLT/KORVANE.BLT is a folder, not the plain bulletin"},
  };
  // A fresh NodeSetUp each time, and SCOPED_TRACE names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    NodeSetUp setup;
    c.make(setup);
    const SetupReport report = setup.check();
    // ASSERT stops the case before problems[0] is read from an empty report.
    ASSERT_EQ(report.problems.size(), 1u) << joined(report.problems);
    // The expected part goes through with_separators, so "/NODE1.CFG" also matches a path written
    // with backslashes.
    EXPECT_NE(report.problems[0].find(with_separators(c.problem)), std::string::npos)
        << report.problems[0];
  }
}

// Records after the count, as a door stopped while adding a player leaves them, are no
// fault: the next new player takes their place.
TEST(SetupCheck, LeftoverRecordsAfterTheCountAreANoteOnly) {
  // records(2, 3, 255) is 765 bytes, three records, with 2 in the count. The third record is the
  // leftover the note must mention.
  NodeSetUp setup;
  setup.scratch.write_bytes("KORVANE.PLR", records(2, 3, 255));
  const SetupReport report = setup.check();
  EXPECT_TRUE(report.problems.empty()) << joined(report.problems);
  EXPECT_TRUE(mentions(report.notes, "holds 3 records, 2 of them counted in record 1"))
      << joined(report.notes);
}

// How full each game file is, by its count; near the limit a note says what to do, at
// the limit it is a problem.
TEST(SetupCheck, SaysHowFullEachGameFileIs) {
  // length is the record size, count the number written in the first record, and records how many
  // the file holds. nearly_full and full say whether the note and the problem are expected.
  struct Case {
    const char* file;
    int length, count, records;
    std::string use;
    bool nearly_full, full;
  };
  // The note begins at 900 (899 gives none), and 999 is a problem instead of a note. In the last
  // case one record past the count still reads as 950, not 951.
  const Case cases[] = {
      {"KORVANE.PLR", 255, 412, 412, "412 of 999 records", false, false},
      {"KORVANE.PLR", 255, 899, 899, "899 of 999 records", false, false},
      {"KORVANE.PLR", 255, 900, 900, "900 of 999 records", true, false},
      {"KORVANE.SCR", 36, 998, 998, "998 of 999 records", true, false},
      {"KORVANE.SCR", 36, 999, 999, "999 of 999 records", false, true},
      // Records after the count are taken by the next new players: the count is what fills.
      {"KORVANE.PLR", 255, 950, 951, "950 of 999 records", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.count));
    NodeSetUp setup;
    // Only the named file is rewritten; the other game file stays at two records.
    setup.scratch.write_bytes(c.file, records(c.count, c.records, c.length));
    const SetupReport report = setup.check();
    EXPECT_TRUE(mentions(report.uses, setup.path(c.file) + ", " + c.use)) << joined(report.uses);
    EXPECT_EQ(mentions(report.notes, setup.path(c.file) + " is nearly full, " + c.use +
                                         ": once it is full, a new player's visit ends in error "
                                         "61. Start a new season before then: korvane --new-season"),
              c.nearly_full)
        << joined(report.notes);
    // A nearly full file gives no problem, so only the 999 case expects one.
    EXPECT_EQ(mentions(report.problems, "as many as it can count"), c.full)
        << joined(report.problems);
  }
}

// The options of the visit's command line decide the drop file and the line.
TEST(SetupCheck, TheVisitsOptionsAreCheckedAsTheVisitWouldUseThem) {
  // DOOR32.SYS lines: the first two give the line the check reports as a telnet socket on
  // descriptor 5, and the sixth gives the name. The file lies outside NODE1, so only the option
  // can lead to it.
  NodeSetUp setup;
  setup.scratch.write_lines("elsewhere/door32.sys", {"2", "5", "38400", "", "", "Real Name",
                                                     "", "", "45", "1", "1"});
  DoorSettings settings;
  settings.drop_file_path = setup.path("elsewhere/door32.sys");
  const SetupReport socket = setup.check(settings);
  EXPECT_TRUE(socket.problems.empty()) << joined(socket.problems);
  EXPECT_TRUE(mentions(socket.uses, "player name:     REAL NAME"));
  EXPECT_TRUE(mentions(socket.uses, "line:            telnet socket on descriptor 5"));

  // drop_file_path is still set, so only the line changes. The option wins over the socket the
  // drop file names.
  settings.line = {LineSource::Kind::stdio};
  EXPECT_TRUE(mentions(setup.check(settings).uses, "line:            standard input and output"));

  // "LOCAL" is passed as the configuration to read, and the check looks for a file of that name.
  const SetupReport local = setup.check({}, "LOCAL");
  EXPECT_TRUE(mentions(local.problems, with_separators("/LOCAL does not exist")));
}

// The caller's rate as --check tells it: shown as given where no rate sets a line speed,
// and a plain note where a serial line gets no speed from it. No rate is a problem.
TEST(SetupCheck, SaysWhatTheCallersRateDoesOnEachKindOfLine) {
  using Kind = LineSource::Kind;
  // The known rates are listed in the note itself; 38400 is not among them.
  const std::string unknown = "the drop file's rate \"38400\" is none of the rates the door "
                              "knows (300, 1200, 2400, 9600, 14400 and 19200): the status bar "
                              "shows no rate";
  struct Case {
    std::string callers_rate, locked_rate;
    Kind line;
    std::string rate, note;  // the start of the rate line's value; the one note, if any
  };
  const Case cases[] = {
      {"38400", "NO", Kind::serial_port, "none",
       unknown + ", and the serial line keeps the speed it is set to"},
      {"38400", "19200", Kind::serial_port, "none", unknown},
      {"38400", "NO", Kind::serial_descriptor, "none",
       unknown + ", and the serial line keeps the speed it is set to"},
      {"14400", "NO", Kind::serial_port, "14400", ""},
      {"38400", "NO", Kind::stdio,
       "38400 (status bar only: a socket or standard I/O has no line speed)", ""},
      {"115200", "19200", Kind::telnet_socket,
       "115200 (status bar only: a socket or standard I/O has no line speed)", ""},
      {"9600", "NO", Kind::stdio, "9600 (status bar only", ""},
  };
  for (const Case& c : cases) {
    // The line kind is cast to int so the trace can print it.
    SCOPED_TRACE(c.callers_rate + " locked " + c.locked_rate + " on line kind " +
                 std::to_string(static_cast<int>(c.line)));
    NodeSetUp setup;
    std::vector<std::string> drop_file = door_sys("COM1:", "Carla Caller", "30");
    // Index 1 is the drop file's rate line, and every other line stays as in the good set-up.
    drop_file[1] = c.callers_rate;
    setup.scratch.write_lines("NODE1/DOOR.SYS", drop_file);
    setup.scratch.write_lines("NODE1.CFG", {"Sysop", "The Harbour BBS", "3", "NODE1\\",
                                            c.locked_rate, "BLT\\", "KORVANE.BLT", "KORVANE.ANS",
                                            "25", ""});
    DoorSettings settings;
    // Every kind is given descriptor 5.
    settings.line = {c.line, 5};
    const SetupReport report = setup.check(settings);
    EXPECT_TRUE(report.problems.empty()) << joined(report.problems);
    EXPECT_TRUE(mentions(report.uses, "rate:            " + c.rate)) << joined(report.uses);
    // The line-speed use is expected only with a locked rate on a serial port.
    EXPECT_EQ(mentions(report.uses, "line speed:      19200 (configuration line 5)"),
              c.locked_rate == "19200" && c.line == Kind::serial_port)
        << joined(report.uses);
    // Compares the whole notes text, so any second note or stray note fails the case.
    EXPECT_EQ(joined(report.notes), c.note.empty() ? "" : c.note + "\n");
  }
}

TEST(SetupCheck, UnreadableFilesAreNamed) {
  NodeSetUp setup;
  // Takes every permission from the drop file. On some machines the read still succeeds; the next
  // check catches that and skips the test.
  fs::permissions(setup.path("NODE1/DOOR.SYS"), fs::perms::none);
  // Root reads every file, and Windows takes the permissions as a read-only mark.
  if (std::ifstream(setup.path("NODE1/DOOR.SYS")))
    GTEST_SKIP() << "file permissions do not keep this user from reading";
  // A file that exists but cannot be read must be named as such, not as missing.
  const SetupReport report = setup.check();
  EXPECT_TRUE(mentions(report.problems,
                       with_separators("NODE1/DOOR.SYS may not be read (no permission)")))
      << joined(report.problems);
}

}  // namespace
}  // namespace korvane
