// What stands where the sysop's console would be shown on Linux, told without taking the
// terminal over.
#pragma once

#include <string>

#include "platform/linux/platform_linux.h"

namespace korvane {

// Empty when a visit could show its console there: standard input and output both
// terminals, or the terminal device, and a TERM that can place the cursor. Otherwise what
// was found, in the sysop's words ("standard input is /dev/null, not a terminal").
std::string missing_console_at(const SysopConsole& console);

}  // namespace korvane
