// The command line: korvane [OPTIONS] CONFIG|LOCAL.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "startup/startup.h"

namespace korvane {

struct CommandLine {
  // run: a visit; players, top_ten, new_season, check: the sysop's tools (--players
  // CONFIG, --top-ten CONFIG, --new-season CONFIG, --check CONFIG), which take CONFIG as
  // the command tail.
  enum class Action { run, help, version, usage_error, players, top_ten, new_season, check } action =
      Action::run;
  bool ansi_bulletin = false;  // --ansi: --top-ten shows the ANSI bulletin
  std::string command_tail;  // the arguments after the options, joined by single blanks
  DoorSettings settings;
  // --port COMn=DEVICE: the device path of a serial port, by port name (upper case).
  std::map<std::string, std::string> serial_devices;
  // --sysop-terminal PATH: the terminal device that shows the sysop's console and takes
  // the sysop's keys (empty: standard I/O when the caller is not on it, else none).
  std::string sysop_terminal;
  bool caller_charset_given = false;  // --caller-charset, which LOCAL cannot use
  std::string error;         // for usage_error
};

// What --version prints: the door's title text, then the copyright and licence line.
inline constexpr const char* version_text = "Korvane V1.0c";
inline constexpr const char* copyright_text =
    "Copyright (c) 2026 the Korvane authors; released under the MIT License.";

// Options come first and end at the first other argument or at "--"; the rest, joined by
// single blanks with leading blanks removed, is the command tail.
CommandLine parse_command_line(const std::vector<std::string>& arguments);
std::string usage_text();

}  // namespace korvane
