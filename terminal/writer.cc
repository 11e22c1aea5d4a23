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
double pause_point(const DoorState& door) {
  if (door.facts.local_mode) return 21;
  return numeric_value(door.facts.drop_lines[drop_line::screen_length]) - 2;
}

void send(DoorState& door, std::string_view bytes) { door.platform.serial_send(bytes); }

// Sends the pending colour ahead of the text, each after its own clear-to-send wait.
void send_pending_colour(DoorState& door) {
  wait_for_clear_to_send(door);
  send(door, door.screen.pending_colour);
  door.screen.pending_colour.clear();
  wait_for_clear_to_send(door);
}

// The write: the text is the write in progress until it has gone out on both screens; a
// hot key acting at a step boundary on the way may replace it.
void write(DoorState& door, std::string_view text, bool line_end) {
  door.screen.write_in_progress = text;
  door.screen.no_newline = !line_end;
  door.platform.step_boundary();
  ConsoleModel& console = door.platform.console();
  if (door.screen.no_newline) {
    door.screen.no_newline = false;
    console.print(door.screen.write_in_progress);
    if (!door.facts.local_mode) {
      send_pending_colour(door);
      send(door, door.screen.write_in_progress);
      carrier_check(door);
    }
  } else {
    ++door.screen.line_counter;
    console.print_line(door.screen.write_in_progress);
    if (!door.facts.local_mode) {
      send_pending_colour(door);
      send(door, door.screen.write_in_progress + '\r');
      wait_for_clear_to_send(door);
      send(door, "\n");
      carrier_check(door);
    }
  }
  if (static_cast<double>(door.screen.line_counter) == pause_point(door))
    pause_routine(door.screen);
  // Once the time limit has fired, its own writes must not fire it again.
  if (!door.clock.time_limit_exceeded) {
    // The text is copied: the checks write it again, through this writer.
    const std::string written = door.screen.write_in_progress;
    time_limit_check(door, written);
    minutes_remaining_check(door, written);
  }
  door.screen.write_in_progress.clear();
  door.screen.no_newline = false;
}

}  // namespace

void write_line(DoorState& door, std::string_view text) { write(door, text, true); }

void write_line(DoorState& door) { write(door, "", true); }

void write_text(DoorState& door, std::string_view text) { write(door, text, false); }

void write_blank_line(DoorState& door) { write_line(door, " "); }

void wait_for_clear_to_send(DoorState& door) {
  if (door.facts.local_mode || door.tally.error_trap_flag) return;
  long started = clock_seconds(door.platform, door.clock);
  for (;;) {
    door.platform.step_boundary();
    if (door.platform.port_in(door.facts.modem_status_port) & modem_register::cts) return;
    // A modem that never raises CTS would hang the door: give up after a minute.
    const long now = clock_seconds(door.platform, door.clock);
    if (now - started >= clear_to_send_limit_seconds)
      throw DoorError(error_number::device_timeout);
    door.platform.wait(
        {.line_status = true, .seconds = started + clear_to_send_limit_seconds - now});
  }
}

}  // namespace korvane
