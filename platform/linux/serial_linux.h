// The caller's serial line on Linux: a terminal device opened from an open description
// such as "COM2:2400,N,8,1,CS,DS,CD", and the two UART registers the door watches,
// reached through the driver's modem-control lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <termios.h>

#include "platform/caller_line.h"
#include "platform/linux/modem_watcher_linux.h"
#include "platform/linux/wait_handle_linux.h"
#include "platform/serial_settings.h"

namespace korvane {

// The device's settings turned raw for the door: no translation, no echo, no signals,
// never waiting for carrier, no hardware flow control, DTR kept when the line closes;
// parity, data bits and stop bits as asked, else as they were. The speed is not touched.
termios raw_line_settings(termios line, const SerialSettings& settings);

// Throws the DoorError that SerialLine::open would throw for the port's device when the
// port has no device, or the device is missing, may not be opened for reading and
// writing, or is no terminal device; found without opening the device, so that a modem
// on it sees nothing (an open raises DTR, and the last close may drop it again).
void check_serial_device(const SerialDevices& devices, const std::string& port_name);

class SerialLine : public CallerLine {
 public:
  explicit SerialLine(SerialDevices devices) : devices_(std::move(devices)) {}
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Opens and sets up the device of the description's port; throws DoorError.
  void open(const std::string& description);
  // Sets up a serial device that the BBS opened already, as open() sets up its own.
  void adopt(int descriptor, const std::string& description);

  std::size_t write_some(std::string_view bytes) override;
  int waiting() override;
  char read() override;
  bool is_open() const override { return fd_ >= 0; }
  // A line whose far end hung up is not waited on.
  WaitHandle input_wait() const override { return wait_handle(hung_up_ ? -1 : fd_); }
  WaitHandle output_wait() const override { return wait_handle(hung_up_ ? -1 : fd_); }
  // The modem lines are watched from the first wait on them until the line closes.
  WaitHandle status_wait() override;
  bool status_needs_looking() const override;
  void status_seen() override;
  // A pseudo-terminal whose other side closed: carrier is lost, output is dropped.
  void hung_up() override { hung_up_ = true; }
  void drop_pending_output() override;
  // Closes the line; its device stays known so that DTR can still be raised.
  void close() override;

  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t port, std::uint8_t value) override;

 private:
  // Sets up fd as the description asks; throws DoorError (fd is left open).
  void set_up(int fd, const SerialSettings& settings, const std::string& path);
  // Runs `use` on the open line, or on the device reopened for the moment after close.
  template <typename Use>
  bool with_device(Use use);

  SerialDevices devices_;
  std::string device_path_;   // the device last opened; empty before the first open
  int fd_ = -1;
  int adopted_flags_ = -1;    // an adopted descriptor's file status flags, given back at close
  bool modem_lines_ = true;   // false: the device has no modem-control lines
  bool hung_up_ = false;
  std::unique_ptr<ModemWatcher> watcher_;
};

}  // namespace korvane
