// The caller's line on Windows, whatever carries it: a Winsock socket the BBS handed over
// (spoken to as telnet), a serial handle the BBS handed over, or a COM port the door opens.
// Each kind shows the door the same modem registers, as on Linux.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_source.h"

namespace korvane {

class WindowsCallerLine {
 public:
  virtual ~WindowsCallerLine() = default;

  // Writes what the line takes now without waiting long; returns how many bytes it took.
  // Once the far end has hung up every byte is taken and dropped.
  virtual std::size_t write_some(std::string_view bytes) = 0;
  // Received characters waiting, and one of them ('\0' when none).
  virtual int waiting() = 0;
  virtual char read() = 0;
  // An event that is signalled while received characters wait or the far end has hung up,
  // for the platform's one wait (WaitForMultipleObjects).
  virtual HANDLE input_event() const = 0;
  // An event signalled when the modem-status lines may have changed; nullptr when the line
  // has none (a socket reports a hang-up through input_event instead).
  virtual HANDLE status_event() const { return nullptr; }
  // Blocks until the line may take more, or at most max_milliseconds.
  virtual void wait_for_room(int max_milliseconds) = 0;
  virtual bool is_open() const = 0;
  // The modem-control (port % 8 == 4) and modem-status (port % 8 == 6) registers.
  virtual std::uint8_t port_in(std::uint16_t port) = 0;
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
  // The far end hung up: carrier is gone and further output is dropped.
  virtual void hung_up() = 0;
  // Throws away output still queued, so closing does not wait on a line that takes nothing.
  virtual void drop_pending_output() = 0;
  virtual void close() = 0;
};

// Opens the line an open description and its source name ("COM2:2400,N,8,1,CS,DS,CD"):
// a handed-over socket or serial handle (source.descriptor holds the handle's number as
// the drop file gives it), or the description's COM port. Failures throw DoorError with
// the error number the Linux lines give for the same failure.
std::unique_ptr<WindowsCallerLine> open_windows_line(const std::string& open_description,
                                                     const LineSource& source);

}  // namespace korvane
