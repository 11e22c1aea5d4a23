// The program entry: parses the command line and runs one visit on the Linux platform.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "exits/exit_status.h"
#include "platform/door_error.h"
#include "platform/linux/platform_linux.h"
#include "platform/linux/sysop_notes_linux.h"
#include "startup/command_line.h"
#include "startup/setup_check.h"
#include "startup/startup.h"
#include "store/new_season.h"
#include "sysop/players_list.h"

namespace {

// The serial device of each port: the usual ones, as --port changes them.
korvane::SerialDevices serial_devices_of(const korvane::CommandLine& line) {
  korvane::SerialDevices serial_devices = korvane::default_serial_devices();
  for (const auto& [port, device] : line.serial_devices) serial_devices[port] = device;
  return serial_devices;
}

// The sysop's tools look at the game in the current folder, without a console or a line.
int run_tool(const korvane::CommandLine& line) {
  using korvane::CommandLine;
  const korvane::SerialDevices serial_devices = serial_devices_of(line);
  korvane::LinuxPlatform platform(".", korvane::SysopConsole::none(), serial_devices);
  switch (line.action) {
    case CommandLine::Action::players:
      return korvane::show_players(platform, line.command_tail, std::cout, std::cerr);
    case CommandLine::Action::new_season:
      return korvane::new_season_command(platform, line.command_tail, std::cout, std::cerr);
    default:
      return korvane::check_command(platform, line.command_tail, line.settings, serial_devices,
                                    std::cout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using korvane::CommandLine;
  const CommandLine line =
      korvane::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::help:
      std::fputs(korvane::usage_text().c_str(), stdout);
      return korvane::exit_status::normal;
    case CommandLine::Action::version:
      std::printf("%s\n%s\n", korvane::version_text, korvane::copyright_text);
      return korvane::exit_status::normal;
    case CommandLine::Action::usage_error:
      std::fprintf(stderr, "korvane: %s\n\n%s", line.error.c_str(),
                   korvane::usage_text().c_str());
      return korvane::exit_status::usage;
    case CommandLine::Action::players:
    case CommandLine::Action::new_season:
    case CommandLine::Action::check:
      return run_tool(line);
    case CommandLine::Action::run:
      break;
  }
  // How the visit ended is told where the sysop reads it and the caller does not.
  namespace notes = korvane::sysop_notes;
  notes::send_to(notes::destination_for(line.settings.line));
  notes::prepare_endings(korvane::exit_status::words,
                         line.command_tail.empty()
                             ? "no CONFIG or LOCAL was given: see korvane --help"
                             : "");
  const korvane::SerialDevices serial_devices = serial_devices_of(line);
  // Standard I/O is the sysop's console only when the caller is not on it.
  korvane::SysopConsole console;
  if (!line.sysop_terminal.empty())
    console = korvane::SysopConsole::on(line.sysop_terminal);
  else if (line.settings.line.handed_over())
    console = korvane::SysopConsole::none();
  std::unique_ptr<korvane::LinuxPlatform> platform;
  try {
    platform = std::make_unique<korvane::LinuxPlatform>(".", console, serial_devices);
  } catch (const korvane::DoorError& failure) {
    std::fprintf(stderr, "korvane: %s\n", failure.what());
    return korvane::exit_status::usage;
  }
  korvane::run_door(*platform, line.command_tail, line.settings);
}
