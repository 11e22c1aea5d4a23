// The door's machine on Linux: the console model mirrored onto the sysop's terminal, the
// terminal keyboard, the wall clock, files, the command shell and the process.
#pragma once

#include <deque>

#include "platform/platform.h"
#include "platform/renderer_linux.h"
#include "platform/serial_linux.h"

namespace korvane {

class LinuxPlatform : public Platform {
 public:
  // Takes over the terminal when use_terminal is set and stdin and stdout are terminals;
  // otherwise the screen lives in the model only. Files resolve against file_directory;
  // serial ports open the devices that serial_devices names.
  explicit LinuxPlatform(std::string file_directory = ".", bool use_terminal = true,
                         SerialDevices serial_devices = default_serial_devices());
  ~LinuxPlatform() override;

  ConsoleModel& console() override { return console_; }
  std::string read_key() override;
  HotKeys& hot_keys() override { return hot_keys_; }
  std::string time_of_day() override;
  std::string date() override;
  void wait_for_input(int max_milliseconds) override;
  void wait_for_next_second() override;
  void pause_milliseconds(int milliseconds) override;
  Files& files() override { return files_; }
  void open_serial(const std::string& open_description) override;
  bool serial_is_open() const override { return serial_.is_open(); }
  void serial_send(std::string_view bytes) override;
  int serial_waiting() override;
  char serial_read() override;
  void close_serial() override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t port, std::uint8_t value) override;
  void run_shell() override;
  [[noreturn]] void end_process(int status) override;

 protected:
  void collect_keys() override;

 private:
  void sync_screen() { renderer_.sync(console_); }

  ConsoleModel console_;
  HotKeys hot_keys_;
  Files files_;
  TerminalRenderer renderer_;
  std::deque<KeyPress> keys_;
  bool keyboard_gone_ = false;  // the terminal hung up
  SerialLine serial_;
  bool serial_gone_ = false;    // the serial line hung up
};

}  // namespace korvane
