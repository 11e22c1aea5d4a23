// The command line: options, then the configuration file's path or the word LOCAL.
#include "startup/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/exit_status.h"
#include "core/text.h"
#include "platform/caller_charset.h"
#include "platform/machine_help.h"
#include "startup/drop_files.h"

namespace korvane {

namespace {

// Each option the command line knows; the table below maps each spelling to one of them.
enum class Option {
  help,
  version,
  bonus_name,
  no_bonus_name,
  port,
  stdio,
  socket,
  drop_file,
  sysop_terminal,
  caller_charset,
  players,
  top_ten,
  ansi,
  new_season,
  check,
  end_of_options,
};

struct OptionName {
  std::string_view name;
  Option option;
};

// Matched by exact comparison only: there are no abbreviations and no '--name=value' form, and a
// value is always the next argument.
constexpr std::array<OptionName, 16> options = {{
    {"--help", Option::help},
    {"--version", Option::version},
    {"--bonus-name", Option::bonus_name},
    {"--no-bonus-name", Option::no_bonus_name},
    {"--port", Option::port},
    {"--stdio", Option::stdio},
    {"--socket", Option::socket},
    {"--drop-file", Option::drop_file},
    {"--sysop-terminal", Option::sysop_terminal},
    {"--caller-charset", Option::caller_charset},
    {"--players", Option::players},
    {"--top-ten", Option::top_ten},
    {"--ansi", Option::ansi},
    {"--new-season", Option::new_season},
    {"--check", Option::check},
    {"--", Option::end_of_options},
}};

// Linear search; it returns null for any unknown spelling, which the parser reports as a usage
// error.
const OptionName* find_option(std::string_view argument) {
  for (const auto& o : options)
    if (o.name == argument) return &o;
  return nullptr;
}

// A lone '-' is not an option, so it ends the option scan and becomes the command tail.
bool is_option(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// A CommandLine whose action is usage_error and whose other fields keep their defaults.
CommandLine usage_error(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usage_error;
  line.error = std::move(message);
  return line;
}

// Joins the arguments from first onward with single blanks and trims the front, e.g. {'MY',
// 'DOOR.CFG'} gives 'MY DOOR.CFG'. The result is empty when first is past the end or all that
// remains is blank.
std::string joined(const std::vector<std::string>& arguments, std::size_t first) {
  std::string tail;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    if (i > first) tail += ' ';
    tail += arguments[i];
  }
  return trim_left(tail);
}

// "COMn=DEVICE" with n 1 to 4 and a device path; false when it is not of that form.
bool add_serial_device(CommandLine& line, const std::string& assignment) {
  // A missing or final '=' is rejected; a leading '=' leaves an empty port, which fails the length
  // test.
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals + 1 == assignment.size()) return false;
  // The port name is upper-cased and the device left as given, e.g. 'com2=/dev/ttyS1' stores
  // /dev/ttyS1 under COM2; a later assignment to the same port replaces the earlier one.
  const std::string port = upper_case(assignment.substr(0, equals));
  if (port.size() != 4 || !port.starts_with("COM") || port[3] < '1' || port[3] > '4')
    return false;
  line.serial_devices[port] = assignment.substr(equals + 1);
  return true;
}

// A descriptor number: decimal digits only, 0 up to the largest int.
bool parse_descriptor(const std::string& text, int& descriptor) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Digits only, so '-1' fails here although from_chars would read it.
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return false;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, descriptor);
  // A value past the largest int gives result_out_of_range and fails.
  return error == std::errc() && end == last;
}

// The option that a visit at the console cannot use, with the reason; empty when none.
std::string refused_with_local(const CommandLine& line) {
  // Checked in this order; the first refusal found is the one reported, and its text starts with
  // the option name so the caller can prefix 'option '.
  if (line.settings.line.kind == LineSource::Kind::stdio)
    return "'--stdio' cannot be used with LOCAL: a visit at the console has no caller's line";
  if (line.settings.line.kind == LineSource::Kind::telnet_socket)
    return "'--socket' cannot be used with LOCAL: a visit at the console has no caller's line";
  if (!line.settings.drop_file_path.empty())
    return "'--drop-file' cannot be used with LOCAL: a visit at the console reads no drop file";
  if (line.caller_charset_given)
    return "'--caller-charset' cannot be used with LOCAL: a visit at the console has no "
           "caller's line";
  return "";
}

// The sysop's tools: the option that names each, and whether it takes the options that
// describe a visit (only the check, which looks at what a visit would use).
struct ToolOption {
  Option option;
  CommandLine::Action action;
  std::string_view name;
  bool takes_visit_options;
};
// Each entry's option and action are distinct, so the two lookups below find at most one entry.
constexpr ToolOption tool_options[] = {
    {Option::players, CommandLine::Action::players, "--players", false},
    {Option::top_ten, CommandLine::Action::top_ten, "--top-ten", false},
    {Option::new_season, CommandLine::Action::new_season, "--new-season", false},
    {Option::check, CommandLine::Action::check, "--check", true},
};

// Returns null for any option or action that is not a tool, which is how callers tell tools from
// visits.
const ToolOption* tool_of(Option option) {
  for (const ToolOption& tool : tool_options)
    if (tool.option == option) return &tool;
  return nullptr;
}
const ToolOption* tool_of(CommandLine::Action action) {
  for (const ToolOption& tool : tool_options)
    if (tool.action == action) return &tool;
  return nullptr;
}

// A tool's CONFIG is its option's value; nothing else may follow the options, and only
// the check takes other options.
CommandLine checked_tool(CommandLine line, const std::vector<std::string>& arguments,
                         std::size_t first) {
  // Precondition: line.action names a tool, since the lookup's result is dereferenced.
  const ToolOption& tool = *tool_of(line.action);
  // Anything after CONFIG that is not an option, e.g. a second path, is left over.
  const std::string rest = joined(arguments, first);
  if (!rest.empty())
    return usage_error("option '" + std::string(tool.name) + "' takes one CONFIG; '" + rest +
                       "' is left over");
  // --top-ten's own --ansi is the one other option a tool without visit options takes.
  if (!tool.takes_visit_options && arguments.size() != (line.ansi_bulletin ? 3u : 2u))
    return usage_error("option '" + std::string(tool.name) + "' takes CONFIG and no other option" +
                       (line.action == CommandLine::Action::top_ten ? " but --ansi" : ""));
  return line;
}

// The command tail after the options, and the options that cannot go with it.
CommandLine with_command_tail(CommandLine line, const std::vector<std::string>& arguments,
                              std::size_t first) {
  // Checked first, so '--ansi' with a visit or with a tool other than --top-ten gets this message
  // rather than a count error.
  if (line.ansi_bulletin && line.action != CommandLine::Action::top_ten)
    return usage_error("option '--ansi' goes with '--top-ten' only");
  if (tool_of(line.action) != nullptr)
    line = checked_tool(std::move(line), arguments, first);
  else
    line.command_tail = joined(arguments, first);
  if (line.action == CommandLine::Action::usage_error) return line;
  // Case-insensitive; since a tool's CONFIG sits in command_tail too, '--stdio --check LOCAL' is
  // refused the same way as a visit.
  if (upper_case(line.command_tail) != "LOCAL") return line;
  const std::string refusal = refused_with_local(line);
  if (!refusal.empty()) return usage_error("option " + refusal);
  return line;
}

// The exit statuses, one a line, in the words of the end-of-visit line.
std::string exit_status_lines() {
  std::vector<std::pair<int, std::string_view>> statuses(std::begin(exit_status::words),
                                                         std::end(exit_status::words));
  statuses.insert(statuses.end(),
                  {{exit_status::usage,
                    "bad command line, or no console for a local visit; nothing was touched"},
                   {exit_status::tool_failed,
                    "a sysop's tool could not do its work, or --check found a problem"},
                   {exit_status::game_in_use,
                    "--new-season refused: a door holds a lock on the game"}});
  std::sort(statuses.begin(), statuses.end());
  std::string lines = "\nExit statuses:\n";
  for (const auto& [status, words] : statuses) {
    const std::string number = std::to_string(status);
    // Two blanks, then the number padded to 7 columns, e.g. status 9 is followed by six blanks, so
    // all words start in column 10.
    lines += "  " + number + std::string(7 - number.size(), ' ') + std::string(words) + "\n";
  }
  // The machine-specific note on stopped statuses closes the list.
  return lines + std::string(machine_help().stopped_statuses);
}

}  // namespace

// Options are read left to right until the first argument that is not one. Each value is taken as
// the next argument even if it starts with '-', and the first error returns at once.
CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t i = 0;
  for (; i < arguments.size() && is_option(arguments[i]); ++i) {
    const OptionName* found = find_option(arguments[i]);
    if (found == nullptr) return usage_error("unknown option '" + arguments[i] + "'");
    switch (found->option) {
      // --help and --version return before any later argument is looked at, so '--help --bogus'
      // shows help while '--bogus --help' is a usage error.
      case Option::help:
        line.action = CommandLine::Action::help;
        return line;
      case Option::version:
        line.action = CommandLine::Action::version;
        return line;
      case Option::bonus_name:
        if (i + 1 >= arguments.size())
          return usage_error("option '--bonus-name' needs a NAME");
        // The name is stored upper-case; the last of --bonus-name and --no-bonus-name wins.
        line.settings.bonus_name = upper_case(arguments[++i]);
        break;
      case Option::no_bonus_name:
        line.settings.bonus_name.clear();
        break;
      case Option::port:
        // The ++i runs only when a next argument exists, so i never passes the end; --port may be
        // repeated for several ports.
        if (i + 1 >= arguments.size() || !add_serial_device(line, arguments[++i]))
          return usage_error("option '--port' needs COMn=DEVICE, n from 1 to 4");
        break;
      case Option::stdio:
        // '--stdio' and '--socket' exclude each other in either order, but either may repeat; a
        // repeated --socket keeps the last descriptor.
        if (line.settings.line.kind == LineSource::Kind::telnet_socket)
          return usage_error("options '--stdio' and '--socket' cannot be used together");
        line.settings.line = {LineSource::Kind::stdio};
        break;
      case Option::socket: {
        int descriptor = -1;
        if (i + 1 >= arguments.size() || !parse_descriptor(arguments[++i], descriptor))
          return usage_error("option '--socket' needs FD, a descriptor number from 0 up");
        if (line.settings.line.kind == LineSource::Kind::stdio)
          return usage_error("options '--stdio' and '--socket' cannot be used together");
        line.settings.line = {LineSource::Kind::telnet_socket, descriptor};
        break;
      }
      case Option::drop_file:
        // drop_file_type_of returns 0 for a name it does not know, and that is the only check made
        // on the PATH.
        if (i + 1 >= arguments.size() || drop_file_type_of(arguments[++i]) == 0)
          return usage_error(
              "option '--drop-file' needs a PATH whose file name is DORINFOx.DEF, "
              "CALLINFO.BBS, DOOR.SYS, SFDOORS.DAT, TRITEL.SYS, TRIBBS.SYS or DOOR32.SYS");
        // i already points at the PATH after the ++i above.
        line.settings.drop_file_path = arguments[i];
        break;
      case Option::sysop_terminal:
        if (i + 1 >= arguments.size() || arguments[++i].empty())
          return usage_error("option '--sysop-terminal' needs a PATH");
        line.sysop_terminal = arguments[i];
        break;
      case Option::caller_charset: {
        // Gives nullopt both for a missing value and for a name caller_charset_named does not
        // accept.
        const auto kind = i + 1 < arguments.size() ? caller_charset_named(arguments[++i])
                                                   : std::nullopt;
        if (!kind) return usage_error("option '--caller-charset' needs cp437 or utf-8");
        line.settings.caller_charset = *kind;
        // Recorded so that LOCAL can refuse an explicit choice even when it names the default.
        line.caller_charset_given = true;
        break;
      }
      case Option::ansi:
        // Accepted anywhere among the options; with_command_tail refuses it unless the action is
        // --top-ten.
        line.ansi_bulletin = true;
        break;
      case Option::players:
      case Option::top_ten:
      case Option::new_season:
      case Option::check: {
        const ToolOption& tool = *tool_of(found->option);
        // A second tool option finds the action already changed from run.
        if (line.action != CommandLine::Action::run)
          return usage_error(
              "only one of '--players', '--top-ten', '--new-season' and '--check' at a time");
        // The CONFIG must be present and not blank; leading blanks are dropped from it, and a
        // CONFIG starting with '-' is still taken.
        if (i + 1 >= arguments.size() || trim_left(arguments[i + 1]).empty())
          return usage_error("option '" + std::string(tool.name) + "' needs CONFIG");
        line.action = tool.action;
        line.command_tail = trim_left(arguments[++i]);
        break;
      }
      case Option::end_of_options:
        // Everything after '--' is the tail, even arguments starting with '-'.
        return with_command_tail(std::move(line), arguments, i + 1);
    }
  }
  // Reached at the first non-option or at the end of the arguments, in which case the tail is
  // empty.
  return with_command_tail(std::move(line), arguments, i);
}

std::string usage_text() {
  const MachineHelp& machine = machine_help();
  // Built from fixed text with the machine-specific sections spliced in, ending with the exit
  // status list.
  return "Usage: korvane [OPTIONS] CONFIG|LOCAL\n"
         "       korvane --players CONFIG | --top-ten CONFIG [--ansi]\n"
         "       korvane --new-season CONFIG | --check CONFIG [OPTIONS]\n"
         "Runs one visit of the Korvane sea-battle door. CONFIG is the path of the\n"
         "configuration file; LOCAL plays at the console with the file named LOCAL in the\n"
         "current directory.\n"
         "\n"
         "Where the caller is, by the kind of BBS:\n" +
         std::string(machine.caller_kinds) +
         "\n"
         "Options:\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n" +
         std::string(machine.line_options) +
         "  --drop-file PATH   read this drop file instead of the one configuration\n"
         "                     lines 3 and 4 name; its format comes from its name:\n"
         "                     DORINFOx.DEF, CALLINFO.BBS, DOOR.SYS, SFDOORS.DAT,\n"
         "                     TRITEL.SYS, TRIBBS.SYS or DOOR32.SYS\n" +
         std::string(machine.console_options) +
         "  --caller-charset cp437|utf-8\n"
         "                     what the caller's terminal speaks (default: cp437).\n"
         "                     BBS terminals (SyncTERM, NetRunner) and BBSes that\n"
         "                     convert for their callers (Synchronet, ENiGMA) want\n"
         "                     cp437; PuTTY, xterm, macOS Terminal and Windows\n"
         "                     Terminal with no BBS in between want utf-8. The files\n"
         "                     the door writes stay cp437\n" +
         std::string(machine.port_options) +
         "  --bonus-name NAME  the player whose \"~\" key grants 50 shots\n"
         "                     (default: nobody)\n"
         "  --no-bonus-name    no player gets that grant (the default)\n"
         "  --players CONFIG   list the players and the top ten, changing nothing\n"
         "  --top-ten CONFIG   print the plain top-ten bulletin as a visit would write\n"
         "                     it now, changing nothing\n"
         "  --ansi             with --top-ten: the ANSI bulletin instead\n"
         "  --new-season CONFIG\n"
         "                     move the game's files into SEASON-YYYY-MM-DD/ so the\n"
         "                     next visit starts an empty game; refused while a door\n"
         "                     holds a lock on them (status 9)\n"
         "  --check CONFIG     check the set-up a visit with the other options would\n"
         "                     use, changing nothing; status 1 when a visit would not\n"
         "                     start cleanly\n"
         "  --                 end of the options\n" +
         std::string(machine.notes) + exit_status_lines();
}

}  // namespace korvane
