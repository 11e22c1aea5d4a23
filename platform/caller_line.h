// The caller's line as a machine's platform uses it, whatever carries it (a serial port,
// a stream the BBS hands over, a telnet socket) and whichever system it runs on. Each
// kind shows the door the same modem registers, so the door talks to "the serial channel
// and its UART" alike on all of them. The platform's one wait blocks on the line's wait
// handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_source.h"
#include "platform/serial_settings.h"

namespace korvane {

// What a system's wait blocks on, carried alike on every system: a file descriptor on
// Linux, an object HANDLE (an event) on Windows. Each system's code turns it into its own
// kind and back (wait_handle_linux.h, wait_handle_windows.h).
class WaitHandle {
 public:
  WaitHandle() = default;  // none: nothing to wait on
  explicit WaitHandle(std::intptr_t value) : value_(value) {}
  bool none() const { return value_ == no_value; }
  std::intptr_t value() const { return value_; }
  bool operator==(const WaitHandle&) const = default;

 private:
  // Neither a descriptor nor a handle.
  static constexpr std::intptr_t no_value = INTPTR_MIN;
  std::intptr_t value_ = no_value;
};

class CallerLine {
 public:
  virtual ~CallerLine() = default;

  // Writes what the line takes now without waiting long; returns how many bytes it took.
  // Once the far end has hung up every byte is taken and dropped, as a modem without
  // carrier would.
  virtual std::size_t write_some(std::string_view bytes) = 0;
  // Received characters waiting, and one of them ('\0' when none).
  virtual int waiting() = 0;
  virtual char read() = 0;
  virtual bool is_open() const = 0;

  // Ready while received characters wait and when the far end hangs up. Once the far end
  // is gone a line shows none where its handle would stay ready for ever (a descriptor),
  // or keeps it ready where the platform can tell (an event with nothing left to read).
  virtual WaitHandle input_wait() const = 0;
  // Room to send: ready when the line may take more, for the platform to wait on beside
  // the sysop's keyboard; none once the line is closed or hung up. A line whose room shows
  // on no handle gives none and blocks in wait_for_room instead.
  virtual WaitHandle output_wait() const { return {}; }
  // Blocks until the line may take more, or at most max_milliseconds, on a line whose room
  // shows on no handle; returns at once on the others.
  virtual void wait_for_room(int max_milliseconds) { static_cast<void>(max_milliseconds); }
  // The modem-status lines: ready when they may have changed (none: nothing to wait on),
  // whether they must instead be looked at from time to time, and the wake-up seen. A line
  // without modem lines reports a hang-up through input_wait and needs none of this.
  virtual WaitHandle status_wait() { return {}; }
  virtual bool status_needs_looking() const { return false; }
  virtual void status_seen() {}

  // The far end hung up: carrier is gone and further output is dropped.
  virtual void hung_up() = 0;
  // Throws away output still queued for the line, so that closing does not wait on a
  // line that takes nothing.
  virtual void drop_pending_output() = 0;
  virtual void close() = 0;

  // The modem-control (port % 8 == 4) and modem-status (port % 8 == 6) registers; other
  // ports read 0 and ignore writes.
  virtual std::uint8_t port_in(std::uint16_t port) = 0;
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
};

// COM1 to COM4 on the system's own devices: /dev/ttyS0 to /dev/ttyS3 on Linux, \\.\COM1
// to \\.\COM4 on Windows.
SerialDevices default_serial_devices();

// Opens the caller's line for an open description ("COM2:2400,N,8,1,CS,DS,CD") and where
// the line comes from: the description's port on its device among `devices`, or the
// descriptor or handle the BBS handed over. Each system defines it for the kinds of line
// it has; failures throw DoorError, with the same error number on every system.
std::unique_ptr<CallerLine> open_caller_line(const std::string& open_description,
                                             const LineSource& source,
                                             const SerialDevices& devices);

}  // namespace korvane
