// The program's machine on Windows: the console is the sysop's whenever there is one (the
// caller is never on it), and the notes go to standard error.
#include "platform/door_platform.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/door_error.h"
#include "platform/windows/platform_windows.h"
#include "platform/windows/renderer_windows.h"
#include "platform/windows/sysop_notes_windows.h"

namespace korvane {

namespace {

// What a visit's settings ask that Windows has no counterpart for; empty when nothing.
std::string refused_on_windows(const MachineSettings& settings) {
  if (settings.caller.kind == LineSource::Kind::stdio)
    return "'--stdio' cannot be used on Windows: Windows has no pseudo-terminal to hand a "
           "door its caller on; use --socket HANDLE or a DOOR32.SYS drop file";
  if (!settings.sysop_terminal.empty())
    return "'--sysop-terminal' cannot be used on Windows: the console is the sysop's";
  if (!settings.serial_devices.empty())
    return "'--port' cannot be used on Windows: COM1 to COM4 are the ports themselves";
  return "";
}

}  // namespace

// A visit refuses what Windows has no counterpart for, as a usage error; the sysop's
// tools use neither the caller's line nor the console.
std::unique_ptr<Platform> make_door_platform(const MachineSettings& settings) {
  if (settings.sysop_console)
    if (const std::string refused = refused_on_windows(settings); !refused.empty())
      throw DoorError(error_number::illegal_function_call, refused);
  return std::make_unique<WindowsPlatform>(".", settings.sysop_console);
}

void use_binary_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }

std::string missing_sysop_console_for(const MachineSettings&) {
  return console_attached() ? "" : no_console_words;
}

void prepare_visit_notes(const LineSource&,
                         std::span<const std::pair<int, std::string_view>> words,
                         std::string_view hint) {
  sysop_notes::prepare_endings(words, hint);
}

}  // namespace korvane
