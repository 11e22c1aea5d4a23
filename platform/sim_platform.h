// A simulated machine for tests: scripted keys and modem input, UART registers the test
// reads and sets, a clock the test controls, and every screen change and caller byte
// captured in order. Files are real, under a directory the test chooses; a write to them
// can be made to fail as on a full or failing disk.
#pragma once

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/door_error.h"
#include "platform/platform.h"

namespace korvane {

// Thrown when the door waits for input that the script will never provide and the clock
// cannot move it on: the test would otherwise hang.
struct SimulationStalled {
  std::string where;
};

class SimPlatform : public Platform {
 public:
  explicit SimPlatform(std::string file_directory = ".");

  // ---- what the test scripts ----
  // Local keys: plain characters, one press each.
  void type(std::string_view characters);
  // An extended or combination key, e.g. press({std::string("\0K", 2), 0, scan::left}).
  void press(KeyPress key);
  void press_function_key(std::uint8_t scan_code);  // F1-F10
  // Characters arriving from the caller's modem.
  void receive(std::string_view characters);

  // Clock: seconds since midnight and the date; advance_per_read seconds are added after
  // every reading of the time of day. A wait that nothing ends at once moves the clock on
  // to the first of its own time and the next scheduled event.
  void set_time(long seconds_since_midnight) { now_ = seconds_since_midnight; }
  long time() const { return now_; }
  void set_date(std::string mm_dd_yyyy) { date_ = std::move(mm_dd_yyyy); }
  void set_advance_per_read(long seconds) { advance_per_read_ = seconds; }
  // A wait with no scripted input left fails the test once the clock has moved this far,
  // or at once when it waits for no time and no event is scheduled.
  void set_stall_limit(long seconds) { stall_limit_ = seconds; }
  // Runs `event` (a key pressed, a character received, a register changed, the clock set)
  // when the clock reaches `time` during a wait, which then ends as a real one would.
  void at(long time, std::function<void()> event);
  // The waits made so far, each with what it would end for, its bound in milliseconds
  // (-1: none) and the time it ended.
  struct WaitMade {
    WakeOn wake;
    long ended_at;
    long long max_milliseconds = -1;
  };
  std::vector<WaitMade> waits;

  // A line that takes no output: sends wait (running the hot keys) until they give up.
  bool line_stalled = false;
  // Runs at every pass of such a wait, e.g. to press a key while a send waits.
  std::function<void()> while_line_waits;

  // A write that goes wrong: the write_number-th write from now to the file named `file`
  // (the last part of its path, in any case) lets bytes_taken bytes reach the file and
  // then fails with errno_value. `before` runs just before that write, while the file
  // holds what a door killed at that moment would leave. Later writes work again. A
  // record or a text line is one write.
  void fail_write(std::string file, int write_number, std::size_t bytes_taken,
                  int errno_value = ENOSPC, std::function<void()> before = {}) {
    sim_files().faults.push_back(
        {std::move(file), write_number, bytes_taken, errno_value, std::move(before)});
  }

  // What stands in place of the sysop's console; empty (the console is there) unless set.
  std::string missing_console;

  // A serial port the machine refuses: open_serial and check_serial_port throw this.
  std::optional<DoorError> serial_refusal;

  // UART registers by port number (0 until set). Writes are logged too.
  std::map<std::uint16_t, std::uint8_t> registers;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> port_writes;

  // ---- what the test reads ----
  std::string sent;                  // every byte on the caller's line, in order
  std::vector<std::string> pieces;   // each serial_send call
  std::string open_description;      // the last open_serial argument
  LineSource line_source;            // and where it asked the line to come from
  bool serial_closed = false;
  int shells_run = 0;
  // What the door last kept for a signal's line in the visit log (this machine has no
  // signals), and whether it held the ending signals.
  struct KeptVisit {
    std::string log_name, node, name;
    long long shots_fired = 0, hits_scored = 0, points_gained = 0;
  };
  KeptVisit kept_visit;
  bool ending_signals_held = false;
  bool modem_input_pending() const { return !modem_.empty(); }
  bool keys_pending() const { return !keys_.empty(); }

  // ---- Platform ----
  std::string read_key() override;
  std::string missing_sysop_console() const override { return missing_console; }
  std::string time_of_day() override;
  std::string date() override { return date_; }
  using Platform::open_serial;
  void open_serial(const std::string& open_description, const LineSource& source) override;
  bool serial_is_open() const override { return serial_open_; }
  void check_serial_port(const std::string&) override {
    if (serial_refusal) throw *serial_refusal;
  }
  void close_serial() override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t port, std::uint8_t value) override;
  void run_shell() override;
  void keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) override;
  void hold_ending_signals() override { ending_signals_held = true; }

 protected:
  void collect_keys() override;
  void wait_at_most(const WakeOn& wake, long long max_milliseconds) override;
  std::size_t line_write(std::string_view bytes) override;
  int line_waiting() override;
  char line_read() override;
  void wait_for_line_room(int max_milliseconds) override;
  long long steady_milliseconds() override { return now_ * 1000 + idle_milliseconds_; }
  // No terminal to give back; the notes stay in notes_at_end for the test.
  void leave_process(int) override {}

 private:
  // Moves the clock on while nothing arrives; fails the test past the stall limit.
  void pass_milliseconds(long milliseconds, const char* where);
  // Runs the scheduled events whose time has come; returns whether any ran.
  bool run_due_events();

  struct WriteFault {
    std::string file;
    int write_number;
    std::size_t bytes_taken;
    int errno_value;
    std::function<void()> before;
  };
  // The machine's files, with the faults the test asked for.
  class SimFiles : public Files {
   public:
    using Files::Files;
    std::vector<WriteFault> faults;

   protected:
    int write_bytes(const std::string& path, int descriptor, std::string_view bytes,
                    long long offset, std::size_t& written) override;
  };

  std::deque<char> modem_;
  long now_ = 12 * 3600;
  long advance_per_read_ = 0;
  long stall_limit_ = 4 * 3600;
  long idle_milliseconds_ = 0;
  long idle_since_input_ = 0;
  long last_read_ = now_;  // the time of day of the last reading
  std::vector<std::pair<long, std::function<void()>>> events_;
  SimFiles& sim_files() { return static_cast<SimFiles&>(files()); }

  std::string date_ = "03-15-1994";
  bool serial_open_ = false;
};

}  // namespace korvane
