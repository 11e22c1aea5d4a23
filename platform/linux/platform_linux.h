// The door's machine on Linux: the console model mirrored onto the sysop's terminal, the
// terminal keyboard, the caller's line, the wall clock, files, the command shell and the
// process.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/caller_line_platform.h"
#include "platform/linux/renderer_linux.h"
#include "platform/linux/serial_linux.h"

namespace korvane {

// Where the sysop's console is shown and the sysop's keys come from.
struct SysopConsole {
  enum class Kind {
    none,             // the screen lives in the model only; there is no sysop keyboard
    standard_io,      // standard input and output, when both are terminals
    terminal_device,  // a terminal the sysop opened for it (another window or pane)
  };
  Kind kind = Kind::standard_io;
  std::string device;  // terminal_device only

  static SysopConsole none() { return {Kind::none, ""}; }
  static SysopConsole on(std::string device) { return {Kind::terminal_device, std::move(device)}; }
};

class LinuxPlatform : public CallerLinePlatform {
 public:
  // Takes over the sysop's terminal that console names (standard I/O only when both are
  // terminals); otherwise the screen lives in the model only. Files resolve against
  // file_directory; serial ports open the devices that serial_devices names. Throws
  // DoorError when the sysop's terminal device cannot be opened or is no terminal.
  explicit LinuxPlatform(std::string file_directory = ".", SysopConsole console = {},
                         SerialDevices serial_devices = default_serial_devices());
  ~LinuxPlatform() override;

  std::string read_key() override;
  std::string missing_sysop_console() const override;
  std::string time_of_day() override;
  std::string date() override;
  void check_serial_port(const std::string& port_name) override {
    check_serial_device(serial_devices(), port_name);
  }
  void run_shell() override;
  void keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) override;
  void hold_ending_signals() override;

 protected:
  void collect_keys() override;
  void wait_at_most(const WakeOn& wake, long long max_milliseconds) override;
  void wait_for_line_room(int max_milliseconds) override;
  long long steady_milliseconds() override;
  void leave_process(int status) override;

 private:
  void sync_screen() { renderer_.sync(console()); }
  // The sysop's keyboard descriptor to wait on, or -1.
  int keyboard_descriptor() const;
  static long long steady_microseconds();
  // Arms the clock timer for the start of the second `seconds` after the last reading;
  // returns its descriptor, or -1 when there is no timer.
  int arm_clock_timer(long seconds);

  SysopConsole console_kind_;
  std::FILE* terminal_input_ = nullptr;   // the sysop's terminal device, when named
  std::FILE* terminal_output_ = nullptr;
  TerminalRenderer renderer_;
  bool keyboard_gone_ = false;  // the sysop's terminal hung up
  static constexpr long long keyboard_look_interval_microseconds = 1000;
  long long keyboard_quiet_until_ = 0;  // no need to look at the keyboard before then
  long long last_read_second_ = 0;  // the wall-clock second of the last time_of_day()
  int clock_timer_ = -1;            // wakes a wait when the time of day reaches a second
};

}  // namespace korvane
