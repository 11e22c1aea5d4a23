// The command line: options, then the configuration file's path or the word LOCAL.
#include "startup/command_line.h"

#include <array>
#include <string_view>

#include "startup/text.h"

namespace korvane {

namespace {

enum class Option { help, version, bonus_name, no_bonus_name, port, end_of_options };

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr std::array<OptionName, 6> options = {{
    {"--help", Option::help},
    {"--version", Option::version},
    {"--bonus-name", Option::bonus_name},
    {"--no-bonus-name", Option::no_bonus_name},
    {"--port", Option::port},
    {"--", Option::end_of_options},
}};

const OptionName* find_option(std::string_view argument) {
  for (const auto& o : options)
    if (o.name == argument) return &o;
  return nullptr;
}

bool is_option(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

CommandLine usage_error(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usage_error;
  line.error = std::move(message);
  return line;
}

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
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals + 1 == assignment.size()) return false;
  const std::string port = upper_case(assignment.substr(0, equals));
  if (port.size() != 4 || !port.starts_with("COM") || port[3] < '1' || port[3] > '4')
    return false;
  line.serial_devices[port] = assignment.substr(equals + 1);
  return true;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t i = 0;
  for (; i < arguments.size() && is_option(arguments[i]); ++i) {
    const OptionName* found = find_option(arguments[i]);
    if (found == nullptr) return usage_error("unknown option '" + arguments[i] + "'");
    switch (found->option) {
      case Option::help:
        line.action = CommandLine::Action::help;
        return line;
      case Option::version:
        line.action = CommandLine::Action::version;
        return line;
      case Option::bonus_name:
        if (i + 1 >= arguments.size())
          return usage_error("option '--bonus-name' needs a NAME");
        line.settings.bonus_name = upper_case(arguments[++i]);
        break;
      case Option::no_bonus_name:
        line.settings.bonus_name.clear();
        break;
      case Option::port:
        if (i + 1 >= arguments.size() || !add_serial_device(line, arguments[++i]))
          return usage_error("option '--port' needs COMn=DEVICE, n from 1 to 4");
        break;
      case Option::end_of_options:
        line.command_tail = joined(arguments, i + 1);
        return line;
    }
  }
  line.command_tail = joined(arguments, i);
  return line;
}

std::string usage_text() {
  return "Usage: korvane [OPTIONS] CONFIG|LOCAL\n"
         "Runs one visit of the Korvane sea-battle door. CONFIG is the path of the\n"
         "configuration file; LOCAL plays at the console with the file named LOCAL in the\n"
         "current directory.\n"
         "\n"
         "Options:\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "  --bonus-name NAME  the player whose \"~\" key grants 50 shots\n"
         "                     (default: REVU DOVARAV)\n"
         "  --no-bonus-name    no player gets that grant\n"
         "  --port COMn=DEVICE\n"
         "                     the serial device of port COMn, n from 1 to 4 (default:\n"
         "                     COM1 to COM4 on /dev/ttyS0 to /dev/ttyS3)\n"
         "  --                 end of the options\n";
}

}  // namespace korvane
