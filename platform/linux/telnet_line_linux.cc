// A caller line on a telnet socket.
#include "platform/linux/telnet_line_linux.h"

#include <sys/stat.h>

#include <string>

#include "platform/door_error.h"

namespace korvane {

namespace {

constexpr char iac = '\xff';

int checked_socket(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
    throw DoorError(error_number::bad_file_number,
                    "descriptor " + std::to_string(descriptor) + " is not a connected socket");
  return descriptor;
}

}  // namespace

TelnetLine::TelnetLine(int socket) : StreamLine(checked_socket(socket), socket) {}

std::string TelnetLine::decode(std::string_view received) { return decoder_.decode(received); }

// Counts a door byte as taken only once all of its wire bytes went out, but for a 255
// whose first half went out: its second half is owed and goes first next time.
std::size_t TelnetLine::write_some(std::string_view bytes) {
  if (owe_second_iac_) {
    if (write_raw(std::string_view(&iac, 1)) == 0) return 0;
    owe_second_iac_ = false;
  }
  const std::string wire = telnet_encode(bytes);
  const std::size_t written = write_raw(wire);
  std::size_t taken = 0;
  for (std::size_t at = 0; taken < bytes.size(); ++taken) {
    const std::size_t width = bytes[taken] == iac ? 2 : 1;
    if (at + width > written) {
      if (width == 2 && at + 1 == written) {
        owe_second_iac_ = true;
        ++taken;
      }
      break;
    }
    at += width;
  }
  return taken;
}

}  // namespace korvane
