// The caller's line on Linux, chosen by where it comes from: a serial device, standard
// input and output, or a telnet socket.
#include "platform/caller_line.h"

#include <unistd.h>

#include "platform/linux/serial_linux.h"
#include "platform/linux/stream_line_linux.h"
#include "platform/linux/telnet_line_linux.h"

namespace korvane {

std::unique_ptr<CallerLine> open_caller_line(const std::string& open_description,
                                             const LineSource& source,
                                             const SerialDevices& devices) {
  switch (source.kind) {
    case LineSource::Kind::serial_port:
    case LineSource::Kind::serial_descriptor: {
      auto serial = std::make_unique<SerialLine>(devices);
      if (source.kind == LineSource::Kind::serial_port)
        serial->open(open_description);
      else
        serial->adopt(source.descriptor, open_description);
      return serial;
    }
    case LineSource::Kind::stdio:
      return std::make_unique<StreamLine>(STDIN_FILENO, STDOUT_FILENO);
    case LineSource::Kind::telnet_socket:
      break;
  }
  return std::make_unique<TelnetLine>(source.descriptor);
}

}  // namespace korvane
