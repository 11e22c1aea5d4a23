// The door's error numbers for the operating system's errno values, for every failed
// file, device or line operation on Linux.
#pragma once

#include <string>

#include "platform/door_error.h"
#include "platform/files.h"  // error_number_for_errno, which every system shares

namespace korvane {

// The failure of an operation that ended with errno_value: its error number, and `what`
// followed by the system's words for errno_value.
DoorError errno_error(int errno_value, const std::string& what);

}  // namespace korvane
