/*
 * Turns a failed call's errno into a DoorError with the door's number and the system's wording.
 */
#include "platform/linux/errno_error_linux.h"

#include <cstring>

namespace korvane {

DoorError errno_error(int errno_value, const std::string& what) {
  return DoorError(error_number_for_errno(errno_value), what + ": " + std::strerror(errno_value));
}

}  // namespace korvane
