// The program's machine on Linux.
#include "platform/door_platform.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/serial_linux.h"
#include "platform/linux/sysop_notes_linux.h"

namespace korvane {

SerialDevices serial_devices_with(const SerialDevices& changes) {
  SerialDevices devices = default_serial_devices();
  for (const auto& [port, device] : changes) devices[port] = device;
  return devices;
}

std::unique_ptr<Platform> make_door_platform(const MachineSettings& settings) {
  // Standard I/O is the sysop's console only when the caller is not on it.
  SysopConsole console;
  if (!settings.sysop_console)
    console = SysopConsole::none();
  else if (!settings.sysop_terminal.empty())
    console = SysopConsole::on(settings.sysop_terminal);
  else if (settings.caller.handed_over())
    console = SysopConsole::none();
  return std::make_unique<LinuxPlatform>(".", console,
                                         serial_devices_with(settings.serial_devices));
}

// Linux writes standard output's bytes as they are.
void use_binary_standard_output() {}

void prepare_visit_notes(const LineSource& caller,
                         std::span<const std::pair<int, std::string_view>> words,
                         std::string_view hint) {
  sysop_notes::send_to(sysop_notes::destination_for(caller));
  sysop_notes::prepare_endings(words, hint);
}

}  // namespace korvane
