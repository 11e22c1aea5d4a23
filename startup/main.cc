// The program entry: parses the command line and runs one visit on the Linux platform.
#include <cstdio>
#include <string>
#include <vector>

#include "exits/exit_status.h"
#include "platform/platform_linux.h"
#include "startup/command_line.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  using korvane::CommandLine;
  const CommandLine line =
      korvane::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::help:
      std::fputs(korvane::usage_text().c_str(), stdout);
      return korvane::exit_status::normal;
    case CommandLine::Action::version:
      std::printf("%s\n", korvane::version_text);
      return korvane::exit_status::normal;
    case CommandLine::Action::usage_error:
      std::fprintf(stderr, "korvane: %s\n\n%s", line.error.c_str(),
                   korvane::usage_text().c_str());
      return korvane::exit_status::usage;
    case CommandLine::Action::run:
      break;
  }
  korvane::SerialDevices serial_devices = korvane::default_serial_devices();
  for (const auto& [port, device] : line.serial_devices) serial_devices[port] = device;
  korvane::LinuxPlatform platform(".", true, serial_devices);
  korvane::run_door(platform, line.command_tail, line.settings);
}
