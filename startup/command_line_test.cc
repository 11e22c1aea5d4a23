/*
 * Tests parse_command_line and usage_text with tables of argument lists, each parsed on its own
 * and checked for the action, the command tail, the settings or a fragment of the error text. The
 * usage text is checked in several ways: it must name each listed option, keep every line within
 * 80 columns and end in a line end. It must also end with the exit statuses as exit_status::words
 * and machine_help word them, and every option line in it must appear in the manual page and the
 * README. The version string must match the door's title text.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/exit_status.h"
#include "platform/machine_help.h"
#include "platform/sim_platform.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

using Action = CommandLine::Action;

// The tail drops leading blanks and joins arguments with one blank, so {"  My", "Door.cfg"} gives
// "My Door.cfg". The bonus name comes out upper-cased, and a later --no-bonus-name clears an
// earlier --bonus-name.
TEST(CommandLine, OptionsComeFirstAndTheRestIsTheTail) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
    std::string bonus_name;
  };
  // No bonus name unless --bonus-name gives one: a caller who signs up under a name meant
  // for someone else gets nothing.
  const Case cases[] = {
      {{"LOCAL"}, "LOCAL", ""},
      {{"local"}, "local", ""},
      {{}, "", ""},
      {{"C:\\DOORS\\KORVANE.CFG"}, "C:\\DOORS\\KORVANE.CFG", ""},
      {{"  My", "Door.cfg"}, "My Door.cfg", ""},
      {{"--bonus-name", "Fred Smith", "LOCAL"}, "LOCAL", "FRED SMITH"},
      {{"--bonus-name", "Revu Dovarav", "x.cfg"}, "x.cfg", "REVU DOVARAV"},
      {{"--no-bonus-name", "LOCAL"}, "LOCAL", ""},
      {{"--bonus-name", "x", "--no-bonus-name", "LOCAL"}, "LOCAL", ""},
      // Options end at the first other argument or at "--".
      {{"LOCAL", "--help"}, "LOCAL --help", ""},
      {{"--", "--version"}, "--version", ""},
      {{"-"}, "-", ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    // The first argument labels a failure; an empty list is shown as "(none)" because front() may
    // not be called on an empty vector.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, Action::run) << shown;
    EXPECT_EQ(line.command_tail, c.tail) << shown;
    EXPECT_EQ(line.settings.bonus_name, c.bonus_name) << shown;
  }
}

// --version wins even with a tail after it; the usage check looks only for the synopsis line.
TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse_command_line({"--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"--version", "LOCAL"}).action, Action::version);
  EXPECT_NE(usage_text().find("korvane [OPTIONS] CONFIG|LOCAL"), std::string::npos);
}

// Ties version_text to the title text of a freshly built DoorState, so the two cannot drift apart.
TEST(CommandLine, VersionIsTheDoorsTitle) {
  SimPlatform platform;
  DoorState door(platform);
  EXPECT_EQ(std::string(version_text), door.facts.title_text);
}

// Each case must give usage_error and an error containing the given text, usually the option's
// name. The LOCAL check ignores case ("Local", "local"). A --socket value must be plain decimal
// digits within int: "-1", "+3", " 3", "3x", "" and 2147483648 (one past 2147483647) all fail. A
// --drop-file value must name a known format, so a config name, a directory or the 13-character
// DORINFO12.DEF fails.
TEST(CommandLine, BadOptionsNameTheProblem) {
  struct Case {
    std::vector<std::string> arguments;
    std::string names;
  };
  const Case cases[] = {
      {{"--colour", "LOCAL"}, "--colour"},
      {{"-h"}, "-h"},
      {{"--bonus-name"}, "--bonus-name"},
      {{"--bonus-name=X", "LOCAL"}, "--bonus-name=X"},
      {{"--port"}, "--port"},
      {{"--port", "COM5=/dev/ttyUSB0", "x.cfg"}, "--port"},
      {{"--port", "COM1", "x.cfg"}, "--port"},
      {{"--port", "COM1=", "x.cfg"}, "--port"},
      {{"--port", "LPT1=/dev/lp0", "x.cfg"}, "--port"},
      // A visit at the console has no caller's line and reads no drop file.
      {{"--stdio", "LOCAL"}, "'--stdio' cannot be used with LOCAL"},
      {{"--stdio", "--", "Local"}, "'--stdio' cannot be used with LOCAL"},
      {{"--socket", "3", "local"}, "'--socket' cannot be used with LOCAL"},
      {{"--drop-file", "DOOR.SYS", "LOCAL"}, "'--drop-file' cannot be used with LOCAL"},
      {{"--stdio", "--socket", "3", "x.cfg"}, "'--stdio' and '--socket'"},
      {{"--socket", "3", "--stdio", "x.cfg"}, "'--stdio' and '--socket'"},
      {{"--socket"}, "--socket"},
      {{"--socket", "-1", "x.cfg"}, "--socket"},
      {{"--socket", "+3", "x.cfg"}, "--socket"},
      {{"--socket", " 3", "x.cfg"}, "--socket"},
      {{"--socket", "3x", "x.cfg"}, "--socket"},
      {{"--socket", "", "x.cfg"}, "--socket"},
      {{"--socket", "2147483648", "x.cfg"}, "--socket"},
      {{"--drop-file"}, "--drop-file"},
      {{"--drop-file", "KORVANE.CFG", "x.cfg"}, "--drop-file"},
      {{"--drop-file", "/bbs/node1/", "x.cfg"}, "--drop-file"},
      {{"--drop-file", "DORINFO12.DEF", "x.cfg"}, "--drop-file"},
      {{"--sysop-terminal"}, "--sysop-terminal"},
      {{"--sysop-terminal", "", "x.cfg"}, "--sysop-terminal"},
      {{"--caller-charset"}, "--caller-charset"},
      {{"--caller-charset", "latin1", "x.cfg"}, "--caller-charset"},
      {{"--caller-charset", "utf8", "x.cfg"}, "--caller-charset"},
      {{"--caller-charset", "utf-8", "LOCAL"}, "'--caller-charset' cannot be used with LOCAL"},
      {{"--caller-charset", "cp437", "local"}, "'--caller-charset' cannot be used with LOCAL"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::usage_error) << c.names;
    EXPECT_NE(line.error.find(c.names), std::string::npos) << line.error;
  }
}

// The charset defaults to cp437, so only the UTF-8 cases give it. A value-initialised LineSource
// is what a visit with no line option gets.
TEST(CommandLine, CallersLineDropFileAndSysopTerminalOptions) {
  using Kind = LineSource::Kind;
  struct Case {
    std::vector<std::string> arguments;
    LineSource line;
    std::string drop_file_path;
    std::string sysop_terminal;
    std::string tail;
    CallerCharset::Kind charset = CallerCharset::Kind::cp437;
  };
  // Repeats are allowed: the last --socket and the last --caller-charset win, and "017" is read as
  // decimal 17. "LOCAL.CFG" is a config name, not LOCAL, so --stdio is allowed with it, while
  // --sysop-terminal is allowed even with LOCAL.
  const Case cases[] = {
      {{"node1.cfg"}, {}, "", "", "node1.cfg"},
      {{"--stdio", "node1.cfg"}, {Kind::stdio}, "", "", "node1.cfg"},
      {{"--stdio", "--stdio", "LOCAL.CFG"}, {Kind::stdio}, "", "", "LOCAL.CFG"},
      {{"--socket", "0", "node1.cfg"}, {Kind::telnet_socket, 0}, "", "", "node1.cfg"},
      {{"--socket", "017", "node1.cfg"}, {Kind::telnet_socket, 17}, "", "", "node1.cfg"},
      {{"--socket", "3", "--socket", "2147483647", "n.cfg"},
       {Kind::telnet_socket, 2147483647}, "", "", "n.cfg"},
      {{"--drop-file", "/bbs/node2/door32.sys", "all.cfg"}, {}, "/bbs/node2/door32.sys", "",
       "all.cfg"},
      {{"--drop-file", "C:\\BBS\\DORINFO2.DEF", "all.cfg"}, {}, "C:\\BBS\\DORINFO2.DEF", "",
       "all.cfg"},
      {{"--stdio", "--drop-file", "DOOR.SYS", "--sysop-terminal", "/dev/tty3", "--", "n.cfg"},
       {Kind::stdio}, "DOOR.SYS", "/dev/tty3", "n.cfg"},
      {{"--sysop-terminal", "/dev/pts/4", "LOCAL"}, {}, "", "/dev/pts/4", "LOCAL"},
      {{"--caller-charset", "utf-8", "--socket", "0", "n.cfg"}, {Kind::telnet_socket, 0}, "",
       "", "n.cfg", CallerCharset::Kind::utf8},
      {{"--stdio", "--caller-charset", "UTF-8", "n.cfg"}, {Kind::stdio}, "", "", "n.cfg",
       CallerCharset::Kind::utf8},
      {{"--caller-charset", "utf-8", "--caller-charset", "cp437", "n.cfg"}, {}, "", "", "n.cfg",
       CallerCharset::Kind::cp437},
  };
  for (const auto& c : cases) {
    // Every case here has at least one argument, so front() is always valid.
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = parse_command_line(c.arguments);
    // ASSERT ends the whole test body on a failed parse, so the later field checks never read a
    // half-filled CommandLine.
    ASSERT_EQ(line.action, Action::run) << line.error;
    EXPECT_EQ(line.settings.line.kind, c.line.kind);
    EXPECT_EQ(line.settings.line.descriptor, c.line.descriptor);
    EXPECT_EQ(line.settings.drop_file_path, c.drop_file_path);
    EXPECT_EQ(line.sysop_terminal, c.sysop_terminal);
    EXPECT_EQ(line.command_tail, c.tail);
    EXPECT_EQ(line.settings.caller_charset, c.charset);
  }
}

// The help is what a sysop reads to choose the options for a BBS: every option is in it
// and it fits an 80-column terminal.
TEST(CommandLine, UsageNamesEveryOptionWithinEightyColumns) {
  const std::string usage = usage_text();
  for (const char* option :
       {"--help", "--version", "--socket", "--drop-file PATH", "--caller-charset cp437|utf-8",
        "--bonus-name NAME", "--no-bonus-name", "--players CONFIG", "--new-season CONFIG",
        "--check CONFIG", "DOOR32.SYS"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // Each segment between line ends may be at most 80 characters. Afterwards start is one past the
  // last '\n', so for "ab\n" start is 3, equal to the size only when the text ends with a line
  // end.
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  EXPECT_EQ(start, usage.size()) << "the last line has no line end";
}

// The help ends with every exit status, one a line: 0 to 9, each once and in order, in
// the words of the end-of-visit line where a visit ends with it, then the statuses of a
// process that the system stops.
TEST(CommandLine, UsageEndsWithEveryExitStatus) {
  const std::string usage = usage_text();
  const std::string heading = "\nExit statuses:\n";
  // rfind takes the last heading, so an earlier "Exit statuses" mention cannot shift the list.
  const std::size_t list = usage.rfind(heading);
  ASSERT_NE(list, std::string::npos);
  const std::string stopped(machine_help().stopped_statuses);
  ASSERT_TRUE(usage.ends_with(stopped));
  const std::size_t first = list + heading.size();
  // The status lines lie between the heading and the block of stopped-process statuses, which is
  // cut off the end.
  std::istringstream lines(usage.substr(first, usage.size() - stopped.size() - first));
  int expected = 0;
  for (std::string line; std::getline(lines, line); ++expected) {
    // Each line is two blanks, one digit and six blanks, so the words start at index 9. This
    // layout fits only the single-digit statuses 0 to 9.
    ASSERT_TRUE(line.starts_with("  " + std::to_string(expected) + "      ")) << line;
    ASSERT_GT(line.size(), 9u) << line;
    const std::string words = line.substr(9);
    // A status with no entry in exit_status::words is checked only for its prefix and for having
    // some words.
    for (const auto& [status, ending] : exit_status::words) {
      if (status == expected) {
        EXPECT_EQ(words, ending);
      }
    }
  }
  // After the loop, expected is the number of lines seen, so 10 means exactly the statuses 0 to 9
  // were listed.
  EXPECT_EQ(expected, 10) << "statuses 0 to 9";
  EXPECT_TRUE(stopped.starts_with("  128+N  ")) << stopped;
}

// The manual page and the README document every option that the help lists.
TEST(CommandLine, ManualPageAndReadmeDocumentEveryOption) {
  const auto read = [](const char* name) {
    // The files are read from the source tree named by KORVANE_SOURCE_DIR, not from the test's
    // working directory.
    return read_whole_file(std::string(KORVANE_SOURCE_DIR) + "/" + name);
  };
  const std::string manual_page = read("doc/korvane.6");
  const std::string readme = read("README.md");
  ASSERT_FALSE(manual_page.empty());
  ASSERT_FALSE(readme.empty());
  std::istringstream usage(usage_text());
  int options = 0;
  for (std::string line; std::getline(usage, line);) {
    // Only lines starting "  --" are option lines. The name runs up to the next blank, so "
    // --socket N ..." gives "--socket". A line with no blank makes the length npos - 2, and substr
    // then takes the rest of the line.
    if (!line.starts_with("  --")) continue;
    const std::string option = line.substr(2, line.find(' ', 2) - 2);
    std::string in_roff;  // a roff page writes a minus sign as \-
    // Example: "--socket" becomes "\-\-socket" in the roff text.
    for (char c : option) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual_page.find(in_roff), std::string::npos) << option;
    // In the README an option must start a backquoted code span.
    EXPECT_NE(readme.find("`" + option), std::string::npos) << option;
    ++options;
  }
  // Fails if no option line was found, so a change to the help layout cannot make the loop above
  // pass by checking nothing.
  EXPECT_GT(options, 0) << "no option lines found in the help";
}

// The sysop's tools take CONFIG as their option's value; only the check takes the
// options of a visit, before or after it, and only the top ten its --ansi.
TEST(CommandLine, ToolsTakeTheirConfigAndOnlyTheCheckTakesVisitOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string tail_or_error;
  };
  // CONFIG may be LOCAL for a tool. --check takes visit options before or after CONFIG but keeps
  // their rules: no --drop-file with LOCAL, and a drop file must be a known format. --ansi is
  // accepted only once and only with --top-ten, and only one tool may be named.
  const Case cases[] = {
      {{"--players", "korvane.cfg"}, Action::players, "korvane.cfg"},
      {{"--new-season", "LOCAL"}, Action::new_season, "LOCAL"},
      {{"--check", "node1.cfg", "--stdio", "--drop-file", "/bbs/node1/DOOR.SYS"}, Action::check,
       "node1.cfg"},
      {{"--drop-file", "/bbs/node1/door.sys", "--check", "node1.cfg"}, Action::check, "node1.cfg"},
      {{"--players"}, Action::usage_error, "option '--players' needs CONFIG"},
      {{"--check", ""}, Action::usage_error, "option '--check' needs CONFIG"},
      {{"--players", "a.cfg", "b.cfg"}, Action::usage_error,
       "option '--players' takes one CONFIG; 'b.cfg' is left over"},
      {{"--new-season", "a.cfg", "--stdio"}, Action::usage_error,
       "option '--new-season' takes CONFIG and no other option"},
      {{"--players", "a.cfg", "--check", "a.cfg"}, Action::usage_error,
       "only one of '--players', '--top-ten', '--new-season' and '--check' at a time"},
      {{"--top-ten", "korvane.cfg"}, Action::top_ten, "korvane.cfg"},
      {{"--top-ten", "korvane.cfg", "--ansi"}, Action::top_ten, "korvane.cfg"},
      {{"--ansi", "--top-ten", "korvane.cfg"}, Action::top_ten, "korvane.cfg"},
      {{"--top-ten"}, Action::usage_error, "option '--top-ten' needs CONFIG"},
      {{"--top-ten", "a.cfg", "--stdio"}, Action::usage_error,
       "option '--top-ten' takes CONFIG and no other option but --ansi"},
      {{"--top-ten", "a.cfg", "--ansi", "--ansi"}, Action::usage_error,
       "option '--top-ten' takes CONFIG and no other option but --ansi"},
      {{"--top-ten", "a.cfg", "b.cfg"}, Action::usage_error,
       "option '--top-ten' takes one CONFIG; 'b.cfg' is left over"},
      {{"--ansi", "korvane.cfg"}, Action::usage_error, "option '--ansi' goes with '--top-ten' only"},
      {{"--players", "a.cfg", "--ansi"}, Action::usage_error,
       "option '--ansi' goes with '--top-ten' only"},
      {{"--check", "LOCAL", "--drop-file", "DOOR.SYS"}, Action::usage_error,
       "'--drop-file' cannot be used with LOCAL"},
      {{"--check", "node1.cfg", "--drop-file", "NOTES.TXT"}, Action::usage_error,
       "option '--drop-file' needs a PATH"},
  };
  for (const Case& c : cases) {
    // The label is the first two arguments; a one-argument case adds a trailing blank.
    SCOPED_TRACE(c.arguments.front() + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    // Error cases match a fragment of the error text; run-style cases compare the whole tail.
    if (c.action == Action::usage_error)
      EXPECT_NE(line.error.find(c.tail_or_error), std::string::npos) << line.error;
    else
      EXPECT_EQ(line.command_tail, c.tail_or_error);
  }
  // --ansi sets ansi_bulletin only when given; without it the flag stays false.
  EXPECT_FALSE(parse_command_line({"--top-ten", "a.cfg"}).ansi_bulletin);
  EXPECT_TRUE(parse_command_line({"--top-ten", "a.cfg", "--ansi"}).ansi_bulletin);
  // Visit options given after the check's CONFIG still land in the settings.
  const CommandLine check =
      parse_command_line({"--check", "node1.cfg", "--stdio", "--drop-file", "/bbs/DOOR.SYS"});
  EXPECT_EQ(check.settings.drop_file_path, "/bbs/DOOR.SYS");
  EXPECT_EQ(check.settings.line.kind, LineSource::Kind::stdio);
}

// Port names are upper-cased ("com3" is stored as "COM3"), and a repeated port keeps the last
// device given, so COM1 ends as /dev/ttyACM0.
TEST(CommandLine, PortOptionsNameEachPortsDevice) {
  const CommandLine line = parse_command_line(
      {"--port", "COM1=/dev/ttyUSB0", "--port", "com3=/dev/pts/7", "--port", "COM1=/dev/ttyACM0",
       "node1.cfg"});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_EQ(line.command_tail, "node1.cfg");
  const std::map<std::string, std::string> expected = {{"COM1", "/dev/ttyACM0"},
                                                       {"COM3", "/dev/pts/7"}};
  EXPECT_EQ(line.serial_devices, expected);
  // Without --port the map stays empty.
  EXPECT_TRUE(parse_command_line({"LOCAL"}).serial_devices.empty());
}

}  // namespace
}  // namespace korvane
