// The visit log of the real door: one whole line in KORVANE.LOG for a visit however it
// ends, two whole lines for two nodes that end at once, and a log that cannot be written
// changing nothing of how the visit ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <sstream>

#include "tests/door_in_terminal.h"
#include "tests/visit_endings.h"

namespace {

using namespace korvane::testing;

// The lines of the log, each split at its tabs; a piece without its CR LF is a line of its
// own marked so.
std::vector<std::vector<std::string>> log_lines(const fs::path& path) {
  std::vector<std::vector<std::string>> lines;
  const std::string text = read_whole_file(path);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back({"[no line end] " + text.substr(start)});
      break;
    }
    std::vector<std::string> fields;
    std::stringstream line(text.substr(start, end - start));
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
    start = end + 2;
  }
  return lines;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// Whether text has the shape of pattern, in which '9' stands for any digit.
bool shaped_like(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                          : text[i] != pattern[i])
      return false;
  return true;
}

// A whole line: nine fields, the date and time first, the numbers numbers.
void expect_well_formed(const std::vector<std::string>& fields) {
  ASSERT_EQ(fields.size(), 9u) << fields[0];
  EXPECT_TRUE(shaped_like(fields[0], "9999-99-99 99:99:99")) << fields[0];
  EXPECT_EQ(fields[0].substr(0, 10), today());
  for (std::size_t number : {3u, 5u, 6u, 7u, 8u})
    EXPECT_TRUE(shaped_like(fields[number], std::string(fields[number].size(), '9')) &&
                !fields[number].empty())
        << fields[number];
}

TEST(VisitLogOfTheDoor, AVisitEndedEachWayLeavesOneWellFormedLine) {
  for (const VisitEnding& c : visit_endings()) {
    SCOPED_TRACE(c.ending);
    CallerOnComOne visit(c.minutes);
    ASSERT_TRUE(play_to_the_end(visit, c));
    const auto lines = log_lines(visit.directory.path / "KORVANE.LOG");
    ASSERT_EQ(lines.size(), 1u);
    expect_well_formed(lines[0]);
    if (lines[0].size() != 9) continue;
    EXPECT_EQ(lines[0][2], "Carla Caller");  // the whole name, as the drop file gives it
    EXPECT_EQ(lines[0][3], std::to_string(c.status));
    EXPECT_EQ(lines[0][4], c.words);
    EXPECT_EQ(lines[0][5] + lines[0][6] + lines[0][7] + lines[0][8], "0000");
  }
}

// A node of its own for each door in one game folder: node/DOOR.SYS for a caller at the
// console with the minutes given, the node number on line 4.
struct NodeFolder {
  NodeFolder(const TempDirectory& game, const std::string& node, const std::string& name,
             const std::string& minutes) {
    fs::create_directory(game.path / ("node" + node));
    std::vector<std::string> lines = door_sys_lines("COM0:", "19200", name, minutes);
    lines[3] = node;
    write_lines(game.path / ("node" + node) / "DOOR.SYS", lines);
    drop_file = "node" + node + "/DOOR.SYS";
  }
  std::vector<std::string> arguments() const { return {"--drop-file", drop_file, "korvane.cfg"}; }
  std::string drop_file;
};

void write_configuration(const TempDirectory& game) {
  write_lines(game.path / "korvane.cfg", {"Demo Sysop", "Korvane Demo BBS", "3", ".", "NO", ".",
                                          "KORVANE.BLT", "KORVANE.ANS", "25", ""});
}

// Both doors are told to stop in the same instant: each appends its line from its signal
// handler, and each line is whole.
TEST(VisitLogOfTheDoor, TwoNodesEndingAtOnceLeaveTwoWholeLines) {
  TempDirectory game;
  write_configuration(game);
  const NodeFolder first(game, "1", "Maren Holt", "30");
  const NodeFolder second(game, "2", "Tobias Wren", "30");
  DoorInTerminal one(first.arguments(), game.path);
  DoorInTerminal two(second.arguments(), game.path);
  ASSERT_TRUE(one.read_until_seen("continue...", 1, time_limit)) << one.output;
  ASSERT_TRUE(two.read_until_seen("continue...", 1, time_limit)) << two.output;
  one.signal(SIGTERM);
  two.signal(SIGTERM);
  for (DoorInTerminal* door : {&one, &two}) {
    const int status = door->finish(time_limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  }
  auto lines = log_lines(game.path / "KORVANE.LOG");
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> who;
  for (const auto& fields : lines) {
    expect_well_formed(fields);
    if (fields.size() == 9) who.push_back(fields[1] + " " + fields[2] + " " + fields[3]);
  }
  std::sort(who.begin(), who.end());
  EXPECT_EQ(who, (std::vector<std::string>{"1 Maren Holt 143", "2 Tobias Wren 143"}));
}

// KORVANE.LOG is a folder: the visit ends as it would have, and the sysop is told.
TEST(VisitLogOfTheDoor, ALogThatCannotBeWrittenLeavesTheExitStatusAsItIs) {
  struct Case {
    const char* ending;
    std::string minutes;
    bool stop_with_signal;
    int status;
  };
  const Case cases[] = {
      {"the time runs out", "0", false, 5},
      {"SIGTERM", "30", true, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    TempDirectory game;
    write_configuration(game);
    fs::create_directory(game.path / "KORVANE.LOG");
    const NodeFolder node(game, "1", "Maren Holt", c.minutes);
    const fs::path error_file = game.path / "stderr.txt";
    DoorInTerminal door(node.arguments(), game.path, {},
                        TerminalSetup::with_standard_error(error_file));
    if (c.stop_with_signal) {
      ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
      door.signal(SIGTERM);
    }
    const int status = door.finish(time_limit);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_TRUE(fs::is_directory(game.path / "KORVANE.LOG"));
    EXPECT_FALSE(fs::exists(game.path / "REPORT.ERR"));
    const std::string errors = read_whole_file(error_file);
    EXPECT_TRUE(contains(errors, "korvane: the visit was not logged: ")) << errors;
    EXPECT_TRUE(contains(errors, "KORVANE.LOG")) << errors;
    EXPECT_TRUE(contains(errors, "exit status " + std::to_string(c.status) + "\n")) << errors;
  }
}

}  // namespace
