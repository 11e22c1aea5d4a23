// The caller's line of a real machine, handed to its CallerLine.
#include "platform/caller_line_platform.h"

#include "platform/door_error.h"

namespace korvane {

void CallerLinePlatform::open_serial(const std::string& open_description,
                                     const LineSource& source) {
  if (serial_is_open())
    throw DoorError(error_number::file_already_open, "serial line already open");
  line_ = open_caller_line(open_description, source, serial_devices_);
  line_opened();
}

std::size_t CallerLinePlatform::line_write(std::string_view bytes) {
  // An empty send (the writer sends its buffer even when it is empty) needs no system call.
  if (bytes.empty()) return 0;
  return line_ ? line_->write_some(bytes) : bytes.size();
}

int CallerLinePlatform::line_waiting() { return line_ ? line_->waiting() : 0; }

char CallerLinePlatform::line_read() { return line_ ? line_->read() : '\0'; }

void CallerLinePlatform::close_serial() {
  if (!line_) return;
  if (line_stuck()) line_->drop_pending_output();
  line_->close();
}

std::uint8_t CallerLinePlatform::port_in(std::uint16_t port) {
  return line_ ? line_->port_in(port) : 0;
}

void CallerLinePlatform::port_out(std::uint16_t port, std::uint8_t value) {
  if (line_) line_->port_out(port, value);
}

}  // namespace korvane
