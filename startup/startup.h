// Start-up: fills the door state in its fixed order and enters the game.
#pragma once

#include <string>
#include <vector>

#include "core/door_state.h"
#include "platform/caller_charset.h"
#include "platform/line_source.h"

namespace korvane {

// Settings from the command line's options.
struct DoorSettings {
  // --bonus-name NAME, upper-cased; empty (the default): the "~" key grants nothing.
  std::string bonus_name;
  // --stdio or --socket FD: the caller's line, whatever the drop file says.
  LineSource line;
  // --drop-file PATH: read this drop file instead of the configuration's; its format
  // comes from its name.
  std::string drop_file_path;
  // --caller-charset: what the caller's terminal speaks, on whatever line it is.
  CallerCharset::Kind caller_charset = CallerCharset::Kind::cp437;
};

// Runs one visit on the platform; never returns (every visit ends the process).
[[noreturn]] void run_door(Platform& platform, const std::string& command_tail,
                           const DoorSettings& settings = {});

// The start-up before the error trap is armed: clears the console, sets the title text,
// stores the command tail (leading blanks removed, upper-cased) and the settings.
void take_command_tail(DoorState& door, const std::string& command_tail,
                       const DoorSettings& settings);
// The rest of the start-up, run under the error trap: constants, day key, configuration,
// local mode or drop file and serial line, hot keys, erase sequences and deadline.
void start_up(DoorState& door);

// Reads the caller from the drop file: the drop lines and the player name. True when the
// call is local: the drop file says so and the BBS handed over no line.
bool read_caller(Files& files, VisitFacts& facts);

// Why the local visit of the door state (LOCAL, or a drop file that says so) cannot be
// played when the sysop's console is missing, given what stands in its place, and how to
// start the door instead: the lines for the sysop.
std::vector<std::string> no_console_for_local_visit(const Files& files, const VisitFacts& facts,
                                                    const std::string& missing);

// What the sysop's tools share with a visit's start-up: the command tail and settings
// taken, the day key set and the configuration read (for LOCAL, the file named LOCAL).
// Failures throw DoorError as they would in a visit.
void read_configuration_as_visit(DoorState& door, const std::string& command_tail,
                                 const DoorSettings& settings = {});

// The day key "MMDDYY" from a date text "MM-DD-YYYY".
std::string day_key_of(const std::string& date_text);

}  // namespace korvane
