// The set-up check: reads the configuration and the drop file as a visit would, looks at
// every folder and file a visit reads and writes, and says what a visit would use and
// what would stop it, without changing anything.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "startup/startup.h"

namespace korvane {

struct SetupReport {
  std::vector<std::string> uses;      // what a visit would use, one "what: value" each
  std::vector<std::string> problems;  // what would stop or break a visit, in plain words
  std::vector<std::string> notes;     // worth knowing, but no visit fails for it
};

// Checks the set-up of the door state's command tail and settings. serial_devices names
// the device of each port COM1 to COM4; missing_console is what a visit would find in
// place of the sysop's console (empty: the console is there). Nothing is opened for
// writing, created or locked exclusively; the game files are read under shared locks.
SetupReport check_setup(DoorState& door,
                        const std::map<std::string, std::string>& serial_devices,
                        const std::string& missing_console = "");

// korvane --check CONFIG: the report on out. The exit status: normal when a visit would
// start cleanly, else tool_failed.
int check_command(Platform& platform, const std::string& command_tail,
                  const DoorSettings& settings,
                  const std::map<std::string, std::string>& serial_devices,
                  const std::string& missing_console, std::ostream& out);

}  // namespace korvane
