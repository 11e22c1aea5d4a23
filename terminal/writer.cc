// The writer: prints the text it is given on the console, sends it to the caller in remote
// mode, counts line ends and runs the pause point and the time checks after each write.
#include "terminal/writer.h"

#include "core/text.h"
#include "platform/door_error.h"
#include "platform/modem_register.h"
#include "terminal/input.h"
#include "terminal/supervision.h"

namespace korvane {

namespace {

constexpr long clear_to_send_limit_seconds = 60;

// Local mode pauses after 21 lines; remote mode two lines before the caller's screen
// length. A screen length below 2 gives a pause point that is never reached.
double pause_point(const CallerTerminal& terminal) {
  if (terminal.facts.local_mode) return 21;
  return numeric_value(terminal.facts.drop_lines[drop_line::screen_length]) - 2;
}

void send(CallerTerminal& terminal, std::string_view bytes) {
  terminal.platform.serial_send(bytes);
}

// Sends the pending colour ahead of the text, each after its own clear-to-send wait.
void send_pending_colour(CallerTerminal& terminal) {
  wait_for_clear_to_send(terminal);
  send(terminal, terminal.screen.pending_colour);
  terminal.screen.pending_colour.clear();
  wait_for_clear_to_send(terminal);
}

// The write: the text is the write in progress until it has gone out on both screens; a
// hot key acting at a step boundary on the way may replace it.
void write(CallerTerminal& terminal, std::string_view text, bool line_end) {
  terminal.screen.write_in_progress = text;
  terminal.screen.no_newline = !line_end;
  terminal.platform.step_boundary();
  ConsoleModel& console = terminal.platform.console();
  if (terminal.screen.no_newline) {
    terminal.screen.no_newline = false;
    console.print(terminal.screen.write_in_progress);
    if (!terminal.facts.local_mode) {
      send_pending_colour(terminal);
      send(terminal, terminal.screen.write_in_progress);
      carrier_check(terminal);
    }
  } else {
    ++terminal.screen.line_counter;
    console.print_line(terminal.screen.write_in_progress);
    if (!terminal.facts.local_mode) {
      send_pending_colour(terminal);
      send(terminal, terminal.screen.write_in_progress + '\r');
      wait_for_clear_to_send(terminal);
      send(terminal, "\n");
      carrier_check(terminal);
    }
  }
  if (static_cast<double>(terminal.screen.line_counter) == pause_point(terminal))
    pause_routine(terminal.screen);
  // Once the time limit has fired, its own writes must not fire it again.
  if (!terminal.clock.time_limit_exceeded) {
    // The text is copied: the checks write it again, through this writer.
    const std::string written = terminal.screen.write_in_progress;
    time_limit_check(terminal, written);
    minutes_remaining_check(terminal, written);
  }
  terminal.screen.write_in_progress.clear();
  terminal.screen.no_newline = false;
}

}  // namespace

void write_line(CallerTerminal& terminal, std::string_view text) { write(terminal, text, true); }

void write_line(CallerTerminal& terminal) { write(terminal, "", true); }

void write_text(CallerTerminal& terminal, std::string_view text) { write(terminal, text, false); }

void write_blank_line(CallerTerminal& terminal) { write_line(terminal, " "); }

void wait_for_clear_to_send(CallerTerminal& terminal) {
  if (terminal.facts.local_mode || terminal.tally.error_trap_flag) return;
  long started = clock_seconds(terminal.platform, terminal.clock);
  for (;;) {
    terminal.platform.step_boundary();
    if (terminal.platform.port_in(terminal.facts.modem_status_port) & modem_register::cts) return;
    // A modem that never raises CTS would hang the door: give up after a minute.
    const long now = clock_seconds(terminal.platform, terminal.clock);
    if (now - started >= clear_to_send_limit_seconds)
      throw DoorError(error_number::device_timeout);
    terminal.platform.wait(
        {.line_status = true, .seconds = started + clear_to_send_limit_seconds - now});
  }
}

}  // namespace korvane
