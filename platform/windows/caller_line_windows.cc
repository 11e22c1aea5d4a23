// The caller's line on Windows, chosen by where it comes from: a COM port, a serial
// handle or a Winsock socket that the BBS handed over.
// The telnet line's header first: Winsock's header must come before windows.h.
#include "platform/windows/telnet_line_windows.h"
#include "platform/caller_line.h"

#include <cstdint>

#include "platform/door_error.h"
#include "platform/windows/serial_windows.h"

namespace korvane {

// A handed-over handle's number is as the drop file gives it (source.descriptor).
std::unique_ptr<CallerLine> open_caller_line(const std::string& open_description,
                                             const LineSource& source,
                                             const SerialDevices& devices) {
  switch (source.kind) {
    case LineSource::Kind::serial_port: {
      auto line = std::make_unique<WindowsSerialLine>(devices);
      line->open(open_description);
      return line;
    }
    case LineSource::Kind::serial_descriptor: {
      auto line = std::make_unique<WindowsSerialLine>(devices);
      line->adopt(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(source.descriptor)),
                  open_description);
      return line;
    }
    case LineSource::Kind::telnet_socket:
      return std::make_unique<WindowsTelnetLine>(static_cast<SOCKET>(source.descriptor));
    case LineSource::Kind::stdio:
      break;
  }
  // A console program on Windows has no pseudo-terminal to take the caller from.
  throw DoorError(error_number::device_unavailable,
                  "Windows has no caller's line on standard input and output");
}

}  // namespace korvane
