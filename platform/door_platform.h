// What the program's entry asks of the machine it runs on: the platform for a visit or
// for the sysop's tools, and the end-of-visit line made ready. Each operating system's
// folder defines these, but for serial_devices_with, which door_platform.cc defines over
// the system's default devices.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/line_source.h"
#include "platform/platform.h"
#include "platform/serial_settings.h"

namespace korvane {

// The machine's settings from the command line.
struct MachineSettings {
  // false for the sysop's tools: the screen lives in the model only, with no keyboard.
  bool sysop_console = true;
  // The terminal or window that shows the sysop's console (empty: the usual one, unless
  // the caller is on it).
  std::string sysop_terminal = "";
  // Where the caller's line comes from.
  LineSource caller = {};
  // Serial devices by port name: the machine's defaults with these changed.
  SerialDevices serial_devices = {};
};

// The machine's serial device of each port, as changes set them over its defaults.
SerialDevices serial_devices_with(const SerialDevices& changes);

// The platform of this machine, with its files in the current folder. Throws DoorError
// when the sysop's console cannot be used.
std::unique_ptr<Platform> make_door_platform(const MachineSettings& settings);

// Standard output takes bytes as they are, with no line ends translated, so that a file's
// CR LF reaches it unchanged.
void use_binary_standard_output();

// What the platform of a visit with these settings would say of the sysop's console
// (Platform::missing_sysop_console), told without taking the terminal over.
std::string missing_sysop_console_for(const MachineSettings& settings);

// Makes ready the end-of-visit line, told where the sysop reads it and the caller does
// not: the words of each exit status, each followed by hint when there is one.
void prepare_visit_notes(const LineSource& caller,
                         std::span<const std::pair<int, std::string_view>> words,
                         std::string_view hint);

}  // namespace korvane
