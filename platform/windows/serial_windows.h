// The caller's serial line on Windows: a COM port opened from an open description such as
// "COM2:2400,N,8,1,CS,DS,CD", or a serial handle the BBS hands over (DOOR32.SYS comm type
// 1), through the Win32 communications API. A thread waits on the port's events and
// signals the input event for received characters and the status event for CTS, DSR,
// ring and carrier changes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/caller_line.h"
#include "platform/serial_settings.h"

namespace korvane {

// The port's settings made raw for the door: binary, no flow control of any kind (the door
// watches CTS itself), no error characters, DTR and RTS raised; speed, parity, data bits
// and stop bits as the description asks, else as they were.
DCB raw_line_dcb(DCB line, const SerialSettings& settings);

class WindowsSerialLine : public CallerLine {
 public:
  explicit WindowsSerialLine(SerialDevices devices) : devices_(std::move(devices)) {}
  ~WindowsSerialLine() override;
  WindowsSerialLine(const WindowsSerialLine&) = delete;
  WindowsSerialLine& operator=(const WindowsSerialLine&) = delete;

  // Opens and sets up the device of the description's port; throws DoorError with the
  // error number the Linux serial line gives for the same failure.
  void open(const std::string& description);
  // Sets up a serial handle that the BBS opened, as open() sets up its own. The handle
  // should be open for overlapped I/O: on one that is not, the receiving thread's read
  // holds up the door's writes until the caller sends something.
  void adopt(HANDLE handle, const std::string& description);

  std::size_t write_some(std::string_view bytes) override;
  int waiting() override;
  char read() override;
  bool is_open() const override { return port_ != INVALID_HANDLE_VALUE; }
  // The receiving thread's event: signalled while keys wait, and for good once the port
  // has failed.
  WaitHandle input_wait() const override;
  void wait_for_room(int max_milliseconds) override;
  // The watching thread's event (auto reset); none on a device without modem lines: its
  // CTS, DSR and carrier read as up.
  WaitHandle status_wait() override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t port, std::uint8_t value) override;
  void hung_up() override { hung_up_ = true; }
  void drop_pending_output() override;
  // Closes the line; its device stays known so that DTR can still be raised.
  void close() override;

 private:
  struct Reception;  // what the line's threads share with it
  void set_up(HANDLE port, const SerialSettings& settings, const std::string& path);
  void start_threads(HANDLE port);
  bool close_threads();
  bool far_end_gone() const;
  // Runs `use` on the open port, or on the device reopened for the moment after close.
  template <typename Use>
  bool with_device(Use use);

  SerialDevices devices_;
  std::string device_path_;  // the device last opened; empty for a handed-over handle
  HANDLE port_ = INVALID_HANDLE_VALUE;
  bool modem_lines_ = true;  // false: the device has no modem-control lines
  bool hung_up_ = false;
  std::uint8_t control_ = 0;  // DTR and RTS as last set: Windows cannot read them back
  std::shared_ptr<Reception> reception_;
  HANDLE threads_[2] = {nullptr, nullptr};  // receiving, and watching the modem lines
};

}  // namespace korvane
