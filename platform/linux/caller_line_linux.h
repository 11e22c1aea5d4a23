// The caller's line on Linux, whatever carries it: a serial device, a stream on standard
// I/O or a telnet socket. Each kind shows the door the same modem registers, so the door
// talks to "the serial channel and its UART" alike on all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/modem_register.h"

namespace korvane {

class CallerLine {
 public:
  virtual ~CallerLine() = default;

  // Writes what the line takes now, without waiting; returns how many bytes it took.
  // Once the far end has hung up every byte is taken and dropped, as a modem without
  // carrier would.
  virtual std::size_t write_some(std::string_view bytes) = 0;
  // Received characters waiting, and one of them ('\0' when none).
  virtual int waiting() = 0;
  virtual char read() = 0;
  // Descriptors to wait on: readable input, writable output (-1 once closed).
  virtual int input_descriptor() const = 0;
  virtual int output_descriptor() const = 0;
  virtual bool is_open() const = 0;
  // Waiting for the modem-status lines: a descriptor that becomes readable when they may
  // have changed (-1: nothing to wait on), whether the lines must instead be looked at
  // from time to time, and the wake-up seen. A line without modem lines reports a hang-up
  // on its input descriptor and needs none of this.
  virtual int status_descriptor() { return -1; }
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

}  // namespace korvane
