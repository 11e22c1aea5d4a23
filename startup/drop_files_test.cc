// The seven drop-file readers, from small fixture files.
#include "startup/drop_files.h"

#include <gtest/gtest.h>

#include <map>

#include "core/door_state.h"
#include "platform/sim_platform.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

// Each test writes its fixture files into a fresh scratch directory and reads them through a
// SimPlatform rooted there, so relative names such as "BBS/DOOR.SYS" point inside that directory.
class DropFileTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (scratch, then platform, then door), and this
  // initialiser list relies on it: the platform needs the directory's path, and the door needs the
  // platform.
  DropFileTest() : platform(scratch.path()), door(platform) {
    // The drop-file directory is given with a DOS separator while fixtures are written under
    // "BBS/", so every configured read also shows that the backslash leads to the same folder.
    door.facts.drop_file_directory = "BBS\\";
  }

  // Writes the lines as CR LF text, sets the configured type as text rather than a number, then
  // reads; drop_file_path keeps whatever the test set, so by default the configured type and
  // directory choose the file.
  void read(const std::string& type, const std::string& file_name,
            const std::vector<std::string>& lines) {
    scratch.write_lines("BBS/" + file_name, lines);
    door.facts.drop_file_type = type;
    read_drop_file(door.platform.files(), door.facts);
  }

  // Every slot holds what expected says, and every other slot is empty.
  void expect_slots(const std::map<int, std::string>& expected) {
    // Slots 1 to 80 are checked; slot 0 of drop_lines is never looked at, because slot numbers
    // count from 1.
    for (int slot = 1; slot <= 80; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      auto it = expected.find(slot);
      EXPECT_EQ(door.facts.drop_lines[static_cast<std::size_t>(slot)],
                it == expected.end() ? "" : it->second);
    }
  }

  ScratchDirectory scratch;
  SimPlatform platform;
  DoorState door;
};

// One format case holds the configured type as text, the file name and lines to write, and the
// expected non-empty slots keyed by slot number; any slot not listed must be empty.
struct FormatCase {
  const char* name;
  std::string type;
  std::string file_name;
  std::vector<std::string> lines;
  std::map<int, std::string> slots;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// Each format once for a modem caller and once with its local-call marker. Discarded
// lines hold "x" so that a reader taking the wrong line shows up.
const FormatCase format_cases[] = {
    {"DorinfoRemote", "1", "DORINFO1.DEF",
     {"x", "x", "x", "COM2  ", "2400 BAUD,N,8,1", "x", "John  ", "Smith  ", "x", "1", "x",
      "45  "},
     {{1, "John Smith"}, {2, "2400"}, {5, "45"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {28, "COM2"}, {29, "COM2"}}},
    {"DorinfoLocal", "1", "DORINFO1.DEF",
     {"x", "x", "x", "COM0", " 9600 BAUD,N,8,1", "x", "Ann", "Lee", "x", "0", "x", "60"},
     {{1, "Ann Lee"}, {2, " 9600"}, {5, "60"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}}},
    {"DoorSysRemote", "3", "DOOR.SYS",
     {"COM1:", "14400 ", "x", "x", "x", "x", "x", "x", "x", "Jane Doe  ", "x", "x", "x", "x",
      "x", "x", "x", "x", "30 ", "GR"},
     {{1, "Jane Doe"}, {2, "14400"}, {5, "30"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {28, "COM1"}, {29, "COM1"}}},
    {"DoorSysLocal", "3", "DOOR.SYS",
     {"COM0:", "0", "x", "x", "x", "x", "x", "x", "x", "Jane Doe", "x", "x", "x", "x", "x",
      "x", "x", "x", "30", "gr"},
     {{1, "Jane Doe"}, {2, "0"}, {5, "30"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}, {29, "COM0"}}},
    {"SfdoorsRemote", "4", "SFDOORS.DAT",
     {"x", "Bob Ray ", "x", "x", "300 BAUD", "2", "20", "x", "x", "TRUE"},
     {{1, "Bob Ray"}, {2, "300"}, {5, "20"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {28, "2"}, {29, "COM2"}}},
    {"SfdoorsLocal", "4", "SFDOORS.DAT",
     {"x", "Bob Ray", "x", "x", "09600", "0", "20", "x", "x", "FALSE"},
     {{1, "Bob Ray"}, {2, "0"}, {5, "20"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}, {29, "COMLOCAL"}}},
    {"SfdoorsRateCutToFiveCharacters", "4", "SFDOORS.DAT",
     {"x", "Bob Ray", "x", "x", "19200 baud", "1", "20", "x", "x", "true"},
     {{1, "Bob Ray"}, {2, "19200"}, {5, "20"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "1"}, {29, "COM1"}}},
    {"TritelRemote", "5", "TRITEL.SYS",
     {"x", "Sue Kim ", "x", "x", "x", "Y", "15", "x", "x", "x", "x", "2", "9600 "},
     {{1, "Sue Kim"}, {2, "9600"}, {5, "15"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {28, "2"}, {29, "COM2"}}},
    {"TritelLocal", "5", "TRITEL.SYS",
     {"x", "Sue Kim", "x", "x", "x", "N", "15", "x", "x", "x", "x", "0", "0"},
     {{1, "Sue Kim"}, {2, "0"}, {5, "15"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}, {29, "COM0"}}},
    {"TribbsRemoteWithEmptyLines", "6", "TRIBBS.SYS",
     {"x", "Tom Fox", "x", "x", "x", "", "10", "x", "x", "x", "x", "", "2400"},
     {{1, "Tom Fox"}, {2, "2400"}, {5, "10"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {29, "COM"}}},
    {"TribbsLocal", "6", "TRIBBS.SYS",
     {"x", "Tom Fox", "x", "x", "x", "No", "10", "x", "x", "x", "x", "0", "0"},
     {{1, "Tom Fox"}, {2, "0"}, {5, "10"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}, {29, "COM0"}}},
    {"TribbsPortFromFirstCharacter", "6", "TRIBBS.SYS",
     {"x", "Tom Fox", "x", "x", "x", " N", "10", "x", "x", "x", "x", "3 (fossil)", "2400"},
     {{1, "Tom Fox"}, {2, "2400"}, {5, "10"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {29, "COM3"}}},
    // DOOR32.SYS names no port: slot 29 stays empty and slot 28 holds the comm type.
    {"Door32Telnet", "7", "DOOR32.SYS",
     {"2 ", "5", "38400 ", "x", "x", "Real Name ", "Alias  ", "x", "45 ", "1"},
     {{1, "Alias"}, {2, "38400"}, {5, "45"}, {6, "COLOR"}, {23, "24"}, {27, "8"}, {28, "2"}}},
    {"Door32SerialWithABlankAlias", "7", "DOOR32.SYS",
     {"1", "4", "19200", "x", "x", "Bob Ray  ", "   ", "x", "20", "2"},
     {{1, "Bob Ray"}, {2, "19200"}, {5, "20"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
      {28, "1"}}},
    {"Door32Local", "7", "DOOR32.SYS",
     {"0", "-1", "0", "x", "x", "Ann Lee", "", "x", "60", "0"},
     {{1, "Ann Lee"}, {2, "0"}, {5, "60"}, {6, "MONO"}, {23, "24"}, {27, "8"},
      {28, "LOCAL"}}},
};

// Every entry of format_cases runs through both tests below.
class DropFormatTest : public DropFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DropFormatTest, TranslatesTheFileIntoTheDropLines) {
  const FormatCase& c = GetParam();
  read(c.type, c.file_name, c.lines);
  expect_slots(c.slots);
  // No file handle may stay open after a successful read.
  EXPECT_EQ(platform.files().open_count(), 0);
}

// Each case's file ends at the last line its reader needs, so a file one line shorter must fail
// with input_past_end rather than leave that slot empty or defaulted.
TEST_P(DropFormatTest, AFileOneLineShortIsAReadPastTheEnd) {
  const FormatCase& c = GetParam();
  try {
    read(c.type, c.file_name, std::vector<std::string>(c.lines.begin(), c.lines.end() - 1));
    // Reached only when the read returned normally.
    FAIL() << "a short file was accepted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::input_past_end);
  }
}

// The lambda names each instantiation after its case, such as
// Formats/DropFormatTest.TranslatesTheFileIntoTheDropLines/DorinfoRemote, so every case name must
// be a valid test-name identifier.
INSTANTIATE_TEST_SUITE_P(Formats, DropFormatTest, ::testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, DorinfoRateLineTooShortToCutIsAFailure) {
  try {
    read("1", "DORINFO1.DEF",
         {"x", "x", "x", "COM1", "2400 BAUD", "x", "A", "B", "x", "1", "x", "45"});
    FAIL() << "a rate line shorter than 11 characters was accepted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::illegal_function_call);
  }
}

// " BAUD,N,8,1" is exactly 11 characters, so the cut leaves an empty rate, which is accepted
// rather than failing.
TEST_F(DropFileTest, DorinfoRateLineOfExactlyElevenCharactersGivesAnEmptyRate) {
  read("1", "DORINFO1.DEF",
       {"x", "x", "x", "COM1", " BAUD,N,8,1", "x", "A", "B", "x", "1", "x", "45"});
  EXPECT_EQ(door.facts.drop_lines[drop_line::callers_rate], "");
}

// CALLINFO.BBS is copied line for line into slots 1 onward, without the trimming or default slots
// that the other formats apply.
TEST_F(DropFileTest, CallinfoLinesGoUnchangedIntoTheSlots) {
  std::vector<std::string> lines;
  // Spaces at both ends of each line would reveal any trimming.
  for (int n = 1; n <= 29; ++n) lines.push_back(" line " + std::to_string(n) + " ");
  // Slot 28 gets "LOCAL" and slot 27 gets "7", values that other readers write or default, to show
  // that CALLINFO leaves them as the file gives them.
  lines[27] = "LOCAL";
  lines[26] = "7";
  read("2", "CALLINFO.BBS", lines);

  std::map<int, std::string> expected;
  for (int n = 1; n <= 29; ++n) expected[n] = lines[static_cast<std::size_t>(n - 1)];
  expect_slots(expected);  // nothing trimmed, slot 23 and 27 not defaulted, 30 on empty
  EXPECT_EQ(platform.files().open_count(), 0);
}

TEST_F(DropFileTest, CallinfoKeepsTheFirstEightyLinesOfALongerFile) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 85; ++n) lines.push_back("line " + std::to_string(n));
  read("2", "CALLINFO.BBS", lines);

  std::map<int, std::string> expected;
  for (int n = 1; n <= 80; ++n) expected[n] = lines[static_cast<std::size_t>(n - 1)];
  expect_slots(expected);
  EXPECT_EQ(platform.files().open_count(), 0);
}

// The configured type text is rounded half to even before it picks a reader: "2.5" gives 2 and
// "3.5" gives 4, while "0.5" gives 0 and "7.5" gives 8, which name no format, so nothing is read
// and no error is raised; blank, non-numeric, negative and overflowing text also read nothing.
TEST_F(DropFileTest, TheTypeIsRoundedHalfToEven) {
  struct Case {
    std::string type;
    std::string user_name;  // which reader ran; empty when none did
  };
  const Case cases[] = {
      {"2.5", "callinfo"}, {"3.5", "sfdoors"}, {" 4", "sfdoors"}, {"4.4", "sfdoors"},
      {"0.5", ""},         {"6.5", "tribbs"},  {"7", "door32"},   {"7.5", ""},
      {"8", ""},           {"", ""},           {"door", ""},      {"-1", ""},
      {"99999999999999999999999999", ""},
  };
  // Only the files of types 2, 4, 6 and 7 exist, so rounding "2.5" up to 3 or "0.5" up to 1 would
  // fail on a missing file instead of naming the expected reader, and "7.5" rounded down would
  // read DOOR32.SYS.
  scratch.write_lines("BBS/CALLINFO.BBS", {"callinfo"});
  // Comm type "0" is local, so this file's handle never changes the line source from one case to
  // the next.
  scratch.write_lines("BBS/DOOR32.SYS", {"0", "0", "0", "x", "x", "door32", "", "x", "5", "1"});
  scratch.write_lines("BBS/SFDOORS.DAT", {"x", "sfdoors", "x", "x", "2400", "1", "5", "x", "x", "TRUE"});
  scratch.write_lines("BBS/TRIBBS.SYS", {"x", "tribbs", "x", "x", "x", "Y", "5", "x", "x", "x", "x", "1", "2400"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Cleared for each case so that an earlier reader's slots cannot satisfy a later case, and so
    // that an empty check below proves no reader ran.
    door.facts.drop_lines = {};
    door.facts.drop_file_type = c.type;
    read_drop_file(door.platform.files(), door.facts);
    EXPECT_EQ(door.facts.drop_lines[drop_line::user_name], c.user_name);
    // A type that names no format is not an error; every slot must stay untouched.
    if (c.user_name.empty()) expect_slots({});
  }
}

// Another format's file in the directory is not read in place of the configured type's missing
// DOOR.SYS.
TEST_F(DropFileTest, AMissingDropFileIsFileNotFound) {
  scratch.write_lines("BBS/DORINFO1.DEF", {"another format's file"});
  door.facts.drop_file_type = "3";
  try {
    read_drop_file(door.platform.files(), door.facts);
    FAIL() << "a missing drop file was accepted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::file_not_found);
  }
}

// ---- DOOR32.SYS ----

// An eleven-line DOOR32.SYS of a caller named by alias, with this comm type and handle.
std::vector<std::string> door32_lines(const std::string& comm_type, const std::string& handle) {
  return {comm_type, handle, "38400", "Mystic BBS", "12", "Real Name", "Alias",
          "100",     "45",   "1",     "3"};
}

// Comm types 1 and 2 turn a handle that fits a descriptor into a serial or telnet line source. A
// handle of -1 or one too large, and a local or unknown comm type, leave the default source. A
// source from --stdio or --socket is kept whatever the file holds.
TEST_F(DropFileTest, Door32CommHandleIsTheCallersLineUnlessOneIsHandedOver) {
  using Kind = LineSource::Kind;
  struct Case {
    const char* name;
    std::string comm_type, handle;
    LineSource given;  // from --stdio or --socket; serial_port when neither was given
    LineSource expected;
  };
  // The default LineSource, as when the command line handed no line over.
  const LineSource none{};
  const Case cases[] = {
      {"TelnetSocket", "2", "5", none, {Kind::telnet_socket, 5}},
      {"TelnetOnDescriptorZero", "2", "0", none, {Kind::telnet_socket, 0}},
      {"SerialDescriptor", "1", "4", none, {Kind::serial_descriptor, 4}},
      {"TelnetWithoutAHandle", "2", "-1", none, none},
      {"SerialWithoutAHandle", "1", "-1", none, none},
      {"HandleTooLargeForADescriptor", "2", "99999999999", none, none},
      {"LocalIgnoresTheHandle", "0", "5", none, none},
      {"UnknownCommType", "3", "5", none, none},
      {"StdioOutranksTelnet", "2", "5", {Kind::stdio}, {Kind::stdio}},
      {"StdioOutranksNoHandle", "2", "-1", {Kind::stdio}, {Kind::stdio}},
      {"SocketOutranksSerial", "1", "4", {Kind::telnet_socket, 7}, {Kind::telnet_socket, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each read because the reader may replace it, so every case starts from its own
    // given source.
    door.facts.line_source = c.given;
    read("7", "DOOR32.SYS", door32_lines(c.comm_type, c.handle));
    EXPECT_EQ(door.facts.line_source.kind, c.expected.kind);
    EXPECT_EQ(door.facts.line_source.descriptor, c.expected.descriptor);
    // Slot 28 carries the comm type text, with "0" shown as "LOCAL", whether or not the handle was
    // taken.
    EXPECT_EQ(door.facts.drop_lines[drop_line::port_field],
              c.comm_type == "0" ? "LOCAL" : c.comm_type);
    // Never a port of the host's to open.
    EXPECT_EQ(door.facts.drop_lines[drop_line::port_name], "");
  }
}

// An emulation line whose numeric value is below 1 means no colour: "0.9", blank, "-1" and text
// that is not a number all give MONO, while " 1" with a leading space gives COLOR.
TEST_F(DropFileTest, Door32EmulationBelowOneIsMono) {
  struct Case {
    std::string emulation, graphics;
  };
  const Case cases[] = {
      {"0", "MONO"},  {"1", "COLOR"}, {"2", "COLOR"},  {" 1", "COLOR"}, {"0.9", "MONO"},
      {"", "MONO"},   {"ANSI", "MONO"}, {"-1", "MONO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emulation);
    std::vector<std::string> lines = door32_lines("2", "5");
    lines[9] = c.emulation;
    read("7", "DOOR32.SYS", lines);
    EXPECT_EQ(door.facts.drop_lines[drop_line::graphics], c.graphics);
  }
}

// The file is written in lower case with LF-only endings, yet type 7 finds and reads it, so the
// directory lookup ignores letter case and the line reader accepts a bare line feed. The blank
// alias falls back to the real name, the rate 115200 passes through unchanged, and comm type 2
// with handle 3 gives telnet socket 3.
TEST_F(DropFileTest, Door32WithLinesEndedByLineFeedAloneAndALowerCaseName) {
  scratch.write_bytes("BBS/door32.sys",
                      "2\n3\n115200\nMystic\n1\nSue Kim\n\n255\n30\n1\n2\n");
  door.facts.drop_file_type = "7";
  read_drop_file(door.platform.files(), door.facts);
  expect_slots({{1, "Sue Kim"}, {2, "115200"}, {5, "30"}, {6, "COLOR"}, {23, "24"}, {27, "8"},
                {28, "2"}});
  EXPECT_EQ(door.facts.line_source, (LineSource{LineSource::Kind::telnet_socket, 3}));
}

// ---- the drop file named on the command line ----

TEST(DropFileTypeOf, ComesFromTheLastComponentOfThePathInAnyLetterCase) {
  struct Case {
    std::string path;
    int type;
  };
  const Case cases[] = {
      {"DORINFO1.DEF", 1},
      {"dorinfo3.def", 1},
      {"DORINFOA.DEF", 1},
      {"/var/bbs/node9/DorInfo9.Def", 1},
      {"CALLINFO.BBS", 2},
      {"C:\\BBS\\NODE1\\door.sys", 3},
      {"SFDoors.Dat", 4},
      {"node2/TRITEL.SYS", 5},
      {"TRIBBS.SYS", 6},
      {"/bbs/temp/1/door32.sys", 7},
      {"DOOR32.SYS", 7},
      {"DORINFO.DEF", 0},
      {"DORINFO10.DEF", 0},
      {"DORINFO1.TXT", 0},
      {"DOOR32.SYS.bak", 0},
      {"DOOR.SYS ", 0},
      {"XDOOR.SYS", 0},
      {"/bbs/DOOR.SYS/notes", 0},
      {"/bbs/node1/", 0},
      {"KORVANE.CFG", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_file_type_of(c.path), c.type) << c.path;
}

// The configured DOOR.SYS holds "configured" on every line, so a case that read it instead of the
// named file would show that as the user name. The named paths differ from the written files in
// letter case and separators, yet they are still found.
TEST_F(DropFileTest, ADropFilePathOutranksTheConfigurationsTypeAndDirectory) {
  struct Case {
    std::string written;  // under the scratch directory
    std::string given;    // the --drop-file path; "@" stands for the scratch directory
    std::vector<std::string> lines;
    std::string user_name;
  };
  const Case cases[] = {
      {"node3/DORINFO3.DEF", "node3/dorinfo3.def",
       {"x", "x", "x", "COM1", "2400 BAUD,N,8,1", "x", "Node", "Three", "x", "1", "x", "45"},
       "Node Three"},
      {"Node7/DOOR32.SYS", "@/node7/door32.sys", door32_lines("2", "5"), "Alias"},
      {"NODE2/SFDOORS.DAT", "NODE2\\SFDOORS.DAT",
       {"x", "Node Two", "x", "x", "2400", "1", "5", "x", "x", "TRUE"}, "Node Two"},
  };
  scratch.write_lines("BBS/DOOR.SYS", std::vector<std::string>(20, "configured"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    scratch.write_lines(c.written, c.lines);
    door.facts.drop_lines = {};
    door.facts.drop_file_type = "3";
    // A leading "@" becomes the scratch directory, giving an absolute path; the other cases are
    // relative to the platform's root.
    door.facts.drop_file_path =
        c.given.starts_with("@") ? scratch.path() + c.given.substr(1) : c.given;
    read_drop_file(door.platform.files(), door.facts);
    EXPECT_EQ(door.facts.drop_lines[drop_line::user_name], c.user_name);
    EXPECT_EQ(platform.files().open_count(), 0);
  }
}

// The node goes into the visit log: DOOR.SYS line 4, DOOR32.SYS line 11 when the file has
// one, the x of DORINFOx.DEF; the other formats name none.
TEST_F(DropFileTest, TheNodeComesFromTheFormatsNodeField) {
  struct Case {
    std::string path;  // under the scratch directory
    std::vector<std::string> lines;
    std::string node;
  };
  std::vector<std::string> door_sys(20, "x");
  door_sys[0] = "COM1:";
  door_sys[3] = " 3 ";
  std::vector<std::string> long_node = door_sys;
  long_node[3] = "123456789";
  std::vector<std::string> door32 = {"2", "5", "38400", "x", "x", "Real", "Alias", "x", "45", "1"};
  std::vector<std::string> door32_with_node = door32;
  door32_with_node.push_back("12");
  // The DORINFO node is the x of the file name as written, so dorinfob.def gives "b" in lower
  // case.
  const std::vector<std::string> dorinfo = {"x", "x", "x", "COM1", "2400 BAUD,N,8,1", "x",
                                            "Node", "Eleven", "x", "1", "x", "45"};
  const Case cases[] = {
      {"n/DOOR.SYS", door_sys, "3"},
      {"n/DOOR.SYS", long_node, "12345678"},
      {"n/DOOR32.SYS", door32_with_node, "12"},
      {"n/DOOR32.SYS", door32, ""},
      {"n/dorinfob.def", dorinfo, "b"},
      {"n/SFDOORS.DAT", {"x", "Bob Ray", "x", "x", "2400", "1", "5", "x", "x", "TRUE"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " of " + std::to_string(c.lines.size()) + " lines");
    scratch.write_lines(c.path, c.lines);
    // Cleared each time so that a format which names no node cannot pass by keeping the previous
    // case's node.
    door.facts.node.clear();
    door.facts.drop_file_path = scratch.path() + "/" + c.path;
    read_drop_file(door.platform.files(), door.facts);
    EXPECT_EQ(door.facts.node, c.node);
    EXPECT_EQ(platform.files().open_count(), 0);
  }
  // With the path cleared, the configured type 1 picks DORINFO1.DEF, whose x gives node "1".
  door.facts.drop_file_path.clear();
  read("1", "DORINFO1.DEF", dorinfo);  // the configuration's type 1
  EXPECT_EQ(door.facts.node, "1");
}

// A named path fails with file_not_found when the file is absent, and with bad_file_name when the
// file exists but its name gives no format.
TEST_F(DropFileTest, ADropFilePathThatIsMissingOrNamesNoFormatIsAFailure) {
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"node4/DOOR.SYS", error_number::file_not_found},
      {"node4/KORVANE.CFG", error_number::bad_file_name},
  };
  // KORVANE.CFG exists, so its case fails on the name and not on a missing file.
  scratch.write_lines("node4/KORVANE.CFG", {"x"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    door.facts.drop_file_path = c.path;
    try {
      read_drop_file(door.platform.files(), door.facts);
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
      ADD_FAILURE() << "the drop file was accepted";
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, c.error);
    }
  }
}

}  // namespace
}  // namespace korvane
