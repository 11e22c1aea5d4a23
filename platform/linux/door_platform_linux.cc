// The program's machine on Linux.
#include "platform/door_platform.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/sysop_console_linux.h"
#include "platform/linux/sysop_notes_linux.h"

namespace korvane {

namespace {

// Standard I/O is the sysop's console only when the caller is not on it.
SysopConsole sysop_console_for(const MachineSettings& settings) {
  if (!settings.sysop_console) return SysopConsole::none();
  if (!settings.sysop_terminal.empty()) return SysopConsole::on(settings.sysop_terminal);
  if (settings.caller.handed_over()) return SysopConsole::none();
  return {};
}

}  // namespace

std::unique_ptr<Platform> make_door_platform(const MachineSettings& settings) {
  return std::make_unique<LinuxPlatform>(".", sysop_console_for(settings),
                                         serial_devices_with(settings.serial_devices));
}

// Linux writes standard output's bytes as they are.
void use_binary_standard_output() {}

std::string missing_sysop_console_for(const MachineSettings& settings) {
  return missing_console_at(sysop_console_for(settings));
}

void prepare_visit_notes(const LineSource& caller,
                         std::span<const std::pair<int, std::string_view>> words,
                         std::string_view hint) {
  sysop_notes::send_to(sysop_notes::destination_for(caller));
  sysop_notes::prepare_endings(words, hint);
}

}  // namespace korvane
