// The program entry: parses the command line and runs one visit on the machine's platform,
// which ends by unwinding to here with the status to return.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/exit_status.h"
#include "platform/door_error.h"
#include "platform/door_platform.h"
#include "startup/command_line.h"
#include "startup/setup_check.h"
#include "startup/startup.h"
#include "startup/sysop_tools.h"

namespace {

// The sysop's tools look at the game in the current folder, without a console or a line.
int run_tool(const korvane::CommandLine& line) {
  using korvane::CommandLine;
  const std::unique_ptr<korvane::Platform> platform =
      korvane::make_door_platform({.sysop_console = false, .serial_devices = line.serial_devices});
  switch (line.action) {
    case CommandLine::Action::players:
      return korvane::show_players(*platform, line.command_tail, std::cout, std::cerr);
    case CommandLine::Action::top_ten:
      // The bulletin's bytes, CR LF included, exactly as the door writes its files.
      korvane::use_binary_standard_output();
      return korvane::top_ten_command(*platform, line.command_tail,
                                      line.ansi_bulletin ? korvane::BulletinKind::ansi
                                                         : korvane::BulletinKind::plain,
                                      std::cout, std::cerr);
    case CommandLine::Action::new_season:
      return korvane::new_season_command(*platform, line.command_tail, std::cout, std::cerr);
    default:
      // The console as the visit's own platform would find it.
      return korvane::check_command(
          *platform, line.command_tail, line.settings,
          korvane::serial_devices_with(line.serial_devices),
          korvane::missing_sysop_console_for({.sysop_terminal = line.sysop_terminal,
                                              .caller = line.settings.line}),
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
    case CommandLine::Action::top_ten:
    case CommandLine::Action::new_season:
    case CommandLine::Action::check:
      return run_tool(line);
    case CommandLine::Action::run:
      break;
  }
  // How the visit ended is told where the sysop reads it and the caller does not.
  std::vector<std::pair<int, std::string_view>> endings(std::begin(korvane::exit_status::words),
                                                        std::end(korvane::exit_status::words));
  endings.push_back(korvane::exit_status::no_console);
  korvane::prepare_visit_notes(line.settings.line, endings,
                               line.command_tail.empty()
                                   ? "no CONFIG or LOCAL was given: see korvane --help"
                                   : "");
  std::unique_ptr<korvane::Platform> platform;
  try {
    platform = korvane::make_door_platform({.sysop_terminal = line.sysop_terminal,
                                            .caller = line.settings.line,
                                            .serial_devices = line.serial_devices});
  } catch (const korvane::DoorError& failure) {
    std::fprintf(stderr, "korvane: %s\n", failure.what());
    return korvane::exit_status::usage;
  }
  try {
    korvane::run_door(*platform, line.command_tail, line.settings);
  } catch (const korvane::ProcessEnded& ended) {
    // Every visit ends here, unwound from where it ended, the platform's end done: files
    // and line closed, the sysop's terminal given back.
    return ended.status;
  }
}
