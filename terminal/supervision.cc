// Carrier and time supervision: the carrier check, the time limit with
// its warnings, the sysop's time-left field and the quick exit.
#include "terminal/supervision.h"

#include <string>

#include "core/exit_status.h"
#include "core/text.h"
#include "platform/modem_register.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// The minutes-remaining check stays silent until the clock is within this many seconds of the
// deadline, so warnings cover only the last three minutes.
constexpr int warning_seconds = 180;

// Rounds toward negative infinity, where C++ division truncates toward zero: -61 / 60 truncates to
// -1, the remainder is nonzero and the signs differ, so the result is -2.
long floor_div(long value, long divisor) {
  long quotient = value / divisor;
  if (value % divisor != 0 && (value < 0) != (divisor < 0)) --quotient;
  return quotient;
}

}  // namespace

long minutes_left(Platform& platform, VisitClock& clock) {
  // Floor division keeps whole minutes: 179 seconds left gives 2, 59 gives 0, and one second past
  // the deadline gives -1, not 0.
  return floor_div(clock.deadline - clock_seconds(platform, clock), 60);
}

void carrier_check(CallerTerminal& terminal) {
  if (terminal.facts.local_mode) return;
  if (terminal.platform.port_in(terminal.facts.modem_status_port) & modem_register::carrier)
    return;
  ConsoleModel& console = terminal.platform.console();
  console.set_scroll_region(Row{ConsoleModel::rows});
  console.clear();
  // Four line ends after the clear put the message on row 5.
  for (int i = 0; i < 4; ++i) console.new_line();
  console.set_colour({DosColour::light_red, DosColour::black});
  // Centres the message over a width of 51: a nine-character name gives (51 - 9) / 2 = 21. A name
  // longer than 51 characters gives a negative column, which is clamped to 1.
  long column = floor_div(51 - static_cast<long>(terminal.facts.bbs_name.size()), 2);
  console.move_to(Row{console.row()}, Column{column < 1 ? 1 : static_cast<int>(column)});
  console.print_line("Carrier Dropped - Returning to " + terminal.facts.bbs_name);
  terminal.ending.close_and_release(exit_status::carrier_lost);
}

void time_limit_check(CallerTerminal& terminal, std::string_view written) {
  // Only a clock strictly past the deadline ends the visit; at the deadline itself the visit goes
  // on.
  if (clock_seconds(terminal.platform, terminal.clock) <= terminal.clock.deadline) return;
  // Set before the red rewrite, which goes through the writer: the writer skips both time checks
  // once this flag is up, so the rewrite cannot re-enter this check.
  terminal.clock.time_limit_exceeded = true;
  // The text whose write led here is written once more, in light red.
  colour_write(terminal, Colour::light_red, written);
  plain_line_to_both_sides(terminal.platform, terminal.facts, " - TIME LIMIT EXCEEDED!");
  terminal.ending.quick_exit(exit_status::time_limit);
}

void minutes_remaining_check(CallerTerminal& terminal, std::string_view written) {
  if (clock_seconds(terminal.platform, terminal.clock) <= terminal.clock.deadline - warning_seconds)
    return;
  long minutes = minutes_left(terminal.platform, terminal.clock);
  // Each minute value is announced once; after time is added and the count returns to a value
  // already announced, nothing is repeated.
  if (minutes == terminal.clock.last_announced_minutes) return;
  std::string warning = "** You have" + number_text(minutes) + " minutes remaining! **";
  terminal.platform.console().print_line(warning);
  terminal.clock.last_announced_minutes = minutes;
  // The warning and the bell each go out after their own clear-to-send wait. The warning ends with
  // a line feed alone.
  wait_for_clear_to_send(terminal);
  if (!terminal.facts.local_mode) terminal.platform.serial_send(warning + '\n');
  wait_for_clear_to_send(terminal);
  if (!terminal.facts.local_mode) terminal.platform.serial_send("\a");
  // The text of the write that led here goes out again below the warning.
  write_line(terminal, written);
}

void time_left_field(Platform& platform, VisitClock& clock) {
  // Compares the formatted text so an unchanged count draws nothing on the console.
  if (number_text(minutes_left(platform, clock)) == clock.minutes_left_text) return;
  ConsoleModel& console = platform.console();
  int row = console.row();
  int column = console.column();
  // Extends the scroll region to row 24 so the field can be written, then restores it to end at
  // row 23.
  console.set_scroll_region(Row{24});
  console.move_to(Row{24}, Column{76});
  console.show_cursor(false);
  console.set_colour({DosColour::blue, DosColour::bright_white});
  // Five blanks wipe a longer old value, such as " 10", before a shorter one, such as "-3", is
  // printed.
  console.print("     ");
  console.move_to(Row{24}, Column{76});
  console.print(number_text(minutes_left(platform, clock)));
  console.set_scroll_region(Row{23});
  // A cursor saved below the scroll region comes back on its last row.
  console.move_to(Row{row > 23 ? 23 : row}, Column{column});
  console.show_cursor(true);
  clock.minutes_left_text = number_text(minutes_left(platform, clock));
  console.set_colour({DosColour::yellow, DosColour::black});
}

// No clear-to-send wait, no pending colour, no line counting and no time checks run here.
void plain_line_to_both_sides(Platform& platform, const VisitFacts& facts, std::string_view text) {
  platform.console().print_line(text);
  if (!facts.local_mode) platform.serial_send(std::string(text) + '\r');
}

}  // namespace korvane
