// The program entry: parses the command line and runs one visit on the Linux or the
// Windows platform.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exits/exit_status.h"
#include "platform/door_error.h"
#ifdef _WIN32
#include "platform/windows/platform_windows.h"
#include "platform/windows/sysop_notes_windows.h"
#else
#include "platform/platform_linux.h"
#include "platform/sysop_notes_linux.h"
#endif
#include "startup/command_line.h"
#include "startup/setup_check.h"
#include "startup/startup.h"
#include "store/new_season.h"
#include "sysop/players_list.h"

namespace {

using SerialDevices = std::map<std::string, std::string>;

#ifdef _WIN32
// On Windows the console is the sysop's whenever there is one (the caller is never on
// it), the notes go to standard error, and COM1 to COM4 are the ports themselves.

// What a command line asks that Windows has no counterpart for; empty when nothing.
std::string refused_by_the_system(const korvane::CommandLine& line) {
  if (line.settings.line.kind == korvane::LineSource::Kind::stdio)
    return "'--stdio' cannot be used on Windows: Windows has no pseudo-terminal to hand a "
           "door its caller on; use --socket HANDLE or a DOOR32.SYS drop file";
  if (!line.sysop_terminal.empty())
    return "'--sysop-terminal' cannot be used on Windows: the console is the sysop's";
  if (!line.serial_devices.empty())
    return "'--port' cannot be used on Windows: COM1 to COM4 are the ports themselves";
  return "";
}

SerialDevices serial_devices_of(const korvane::CommandLine&) {
  SerialDevices devices;
  for (const char* port : {"COM1", "COM2", "COM3", "COM4"})
    devices[port] = std::string("\\\\.\\") + port;
  return devices;
}

std::unique_ptr<korvane::Platform> tool_platform(const korvane::CommandLine&) {
  return std::make_unique<korvane::WindowsPlatform>(".", false);
}

std::unique_ptr<korvane::Platform> visit_platform(const korvane::CommandLine&) {
  return std::make_unique<korvane::WindowsPlatform>(".", true);
}
#else
std::string refused_by_the_system(const korvane::CommandLine&) { return ""; }

// The serial device of each port: the usual ones, as --port changes them.
SerialDevices serial_devices_of(const korvane::CommandLine& line) {
  korvane::SerialDevices serial_devices = korvane::default_serial_devices();
  for (const auto& [port, device] : line.serial_devices) serial_devices[port] = device;
  return serial_devices;
}

std::unique_ptr<korvane::Platform> tool_platform(const korvane::CommandLine& line) {
  return std::make_unique<korvane::LinuxPlatform>(".", korvane::SysopConsole::none(),
                                                  serial_devices_of(line));
}

// How the visit ended is told where the sysop reads it and the caller does not. Standard
// I/O is the sysop's console only when the caller is not on it.
std::unique_ptr<korvane::Platform> visit_platform(const korvane::CommandLine& line) {
  namespace notes = korvane::sysop_notes;
  notes::send_to(notes::destination_for(line.settings.line));
  korvane::SysopConsole console;
  if (!line.sysop_terminal.empty())
    console = korvane::SysopConsole::on(line.sysop_terminal);
  else if (line.settings.line.handed_over())
    console = korvane::SysopConsole::none();
  return std::make_unique<korvane::LinuxPlatform>(".", console, serial_devices_of(line));
}
#endif

// The sysop's tools look at the game in the current folder, without a console or a line.
int run_tool(const korvane::CommandLine& line) {
  using korvane::CommandLine;
  const std::unique_ptr<korvane::Platform> platform = tool_platform(line);
  switch (line.action) {
    case CommandLine::Action::players:
      return korvane::show_players(*platform, line.command_tail, std::cout, std::cerr);
    case CommandLine::Action::new_season:
      return korvane::new_season_command(*platform, line.command_tail, std::cout, std::cerr);
    default:
      return korvane::check_command(*platform, line.command_tail, line.settings,
                                    serial_devices_of(line), std::cout);
  }
}

int usage_error(const std::string& error) {
  std::fprintf(stderr, "korvane: %s\n\n%s", error.c_str(), korvane::usage_text().c_str());
  return korvane::exit_status::usage;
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
      return usage_error(line.error);
    default:
      break;
  }
  if (const std::string refused = refused_by_the_system(line); !refused.empty())
    return usage_error(refused);
  if (line.action != CommandLine::Action::run) return run_tool(line);
  korvane::sysop_notes::prepare_endings(korvane::exit_status::words,
                                        line.command_tail.empty()
                                            ? "no CONFIG or LOCAL was given: see korvane --help"
                                            : "");
  std::unique_ptr<korvane::Platform> platform;
  try {
    platform = visit_platform(line);
  } catch (const korvane::DoorError& failure) {
    std::fprintf(stderr, "korvane: %s\n", failure.what());
    return korvane::exit_status::usage;
  }
  korvane::run_door(*platform, line.command_tail, line.settings);
}
