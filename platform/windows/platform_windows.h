// The door's machine on Windows: the console model mirrored onto the Win32 console, the
// console keyboard, the caller's line, the wall clock, files, the command interpreter and
// the process.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/caller_line_platform.h"
#include "platform/windows/renderer_windows.h"

namespace korvane {

// What stands in place of the sysop's console when the process has none.
inline constexpr const char* no_console_words =
    "the door has no console window (it was started detached from any console)";

class WindowsPlatform : public CallerLinePlatform {
 public:
  // Takes over the console the process is attached to when sysop_console is set and there
  // is one; otherwise the screen lives in the model only and there is no sysop keyboard.
  // Files resolve against file_directory.
  explicit WindowsPlatform(std::string file_directory = ".", bool sysop_console = true);
  ~WindowsPlatform() override;

  std::string read_key() override;
  std::string missing_sysop_console() const override;
  std::string time_of_day() override;
  std::string date() override;
  // A port is its COM name (\\.\COMn), a serial port by its name: nothing more shows
  // without opening it, and an open would raise DTR or take the port from the BBS.
  void check_serial_port(const std::string&) override {}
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
  // Sets the clock timer for the start of the second `seconds` after the last reading;
  // returns it, or nullptr when there is no timer to wait for.
  HANDLE set_clock_timer(long seconds);
  // The line hung up and has nothing left to read: its input event stays signalled.
  bool line_dead();

  ConsoleRenderer renderer_;
  HANDLE clock_timer_ = nullptr;
  long long last_read_second_ = 0;  // the UTC second of the last time_of_day(), in FILETIME seconds
};

}  // namespace korvane
