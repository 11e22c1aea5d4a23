// A caller line on a telnet socket.
#include "platform/linux/telnet_line_linux.h"

#include <sys/stat.h>

#include <string>

#include "platform/door_error.h"
#include "platform/telnet.h"

namespace korvane {

namespace {

// Rejects a descriptor that fstat cannot describe or that is not a socket.
int checked_socket(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
    throw DoorError(error_number::bad_file_number,
                    "descriptor " + std::to_string(descriptor) + " is not a connected socket");
  return descriptor;
}

}  // namespace

// The check runs in the base initializer, so a bad descriptor throws before the base class takes
// it.
TelnetLine::TelnetLine(int socket) : StreamLine(checked_socket(socket), socket) {}

// decoder_ removes telnet commands, so the door sees only the client's data bytes.
std::string TelnetLine::decode(std::string_view received) { return decoder_.decode(received); }

std::size_t TelnetLine::write_some(std::string_view bytes) {
  // sender_ encodes the bytes and passes the wire bytes to write_raw; the result counts the door
  // bytes taken.
  return sender_.send(bytes, [this](std::string_view wire) { return write_raw(wire); });
}

}  // namespace korvane
