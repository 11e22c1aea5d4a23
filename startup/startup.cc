// Start-up: fills the door state in its fixed order, from the command tail to the
// deadline, ready for the game.
#include "startup/startup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/configuration.h"
#include "core/door_constants.h"
#include "core/exit_status.h"
#include "core/text.h"
#include "core/visit_end.h"
#include "platform/machine_help.h"
#include "startup/drop_files.h"
#include "startup/serial_line.h"
#include "sysop/sysop_keys.h"
#include "terminal/supervision.h"

namespace korvane {

namespace {

constexpr std::size_t player_name_length = 20;
// Far beyond any clock reading, yet clear of overflow in the minutes-left arithmetic.
constexpr long no_deadline_yet = std::numeric_limits<int>::max();

// The sysop plays at the console: no drop file, no serial line.
void set_up_local_mode(DoorState& door) {
  door.facts.local_mode = true;
  door.facts.rate_text = "Local";
  door.facts.player_name = "SYSOP";
  door.facts.drop_lines[drop_line::minutes] = "999";
  door.facts.drop_lines[drop_line::graphics] = "COLOR";
}

// One minute before the end of the time granted, counted from now. Never wrapped at
// midnight: a late start gives a deadline above 86,399.
long deadline_from(DoorState& door, const std::string& minutes_granted) {
  door.clock.visit_started = clock_seconds(door.platform, door.clock);
  const double start = static_cast<double>(door.clock.visit_started);
  const double deadline = start + numeric_value(minutes_granted) * 60 - 60;
  if (std::fabs(deadline) > static_cast<double>(std::numeric_limits<int>::max()))
    throw DoorError(error_number::overflow);
  return round_half_even(deadline);
}

// A local visit is played at the console: without one nobody could see or answer it, and
// it would run unseen until its time ran out. It ends before it touches any file.
void require_sysop_console(DoorState& door) {
  const std::string missing = door.platform.missing_sysop_console();
  if (missing.empty()) return;
  for (const std::string& line : no_console_for_local_visit(door.platform.files(), door.facts, missing))
    door.platform.note_at_end(line);
  end_before_visit(door.platform, exit_status::no_console.first);
}

}  // namespace

std::vector<std::string> no_console_for_local_visit(const Files& files, const VisitFacts& facts,
                                                    const std::string& missing) {
  const std::string no_console =
      "there is no console to show it on and take the sysop's keys from: " + missing;
  const std::string elsewhere(machine_help().console_elsewhere);
  if (facts.command_tail == "LOCAL")
    return {printable_text("LOCAL is a visit at the console, but " + no_console),
            "run it in a terminal" +
                (elsewhere.empty() ? ""
                                   : ", or show the console on another terminal with " + elsewhere)};
  const std::string drop_file = files.resolve(drop_file_to_read(facts));
  return {printable_text("the drop file " + drop_file +
                         " says the caller is at the console (a local visit), but " +
                         no_console),
          std::string(machine_help().caller_on_the_line) +
              (elsewhere.empty() ? "" : "; to show the console on another terminal, give " + elsewhere)};
}

// A caller on a handed-over line is remote whatever port the drop file names. The name is
// shown to every caller and stored in the game files, so it never keeps a control byte.
bool read_caller(Files& files, VisitFacts& facts) {
  read_drop_file(files, facts);
  facts.caller_name = trim(printable_text(facts.drop_lines[drop_line::user_name]));
  facts.player_name =
      left(upper_case(printable_text(facts.drop_lines[drop_line::user_name])), player_name_length);
  if (facts.drop_lines[drop_line::port_field] != "LOCAL" || facts.line_source.handed_over())
    return false;
  facts.local_mode = true;
  facts.rate_text = "Local";
  return true;
}

void read_configuration_as_visit(DoorState& door, const std::string& command_tail,
                                 const DoorSettings& settings) {
  take_command_tail(door, command_tail, settings);
  door.facts.day_key = day_key_of(door.platform.date());
  read_configuration(door.platform.files(), door.facts, door.game);
}

std::string day_key_of(const std::string& date_text) {
  return left(date_text, 2) + date_text.substr(std::min<std::size_t>(3, date_text.size()), 2) +
         right(date_text, 2);
}

void take_command_tail(DoorState& door, const std::string& command_tail,
                       const DoorSettings& settings) {
  door.platform.console().clear();
  door.facts.title_text = "Korvane V1.0c";
  door.facts.command_tail = upper_case(trim_left(command_tail));
  door.facts.bonus_name = settings.bonus_name;
  door.facts.line_source = settings.line;
  door.facts.caller_charset = settings.caller_charset;
  door.facts.drop_file_path = settings.drop_file_path;
  // Until the serial line is open there is no caller to write to, and until the time
  // granted is known there is no time limit: a failure reported before then reaches the
  // console in full instead of being cut short by a carrier or time check.
  door.facts.local_mode = true;
  door.clock.deadline = no_deadline_yet;
}

void start_up(DoorState& door) {
  set_door_constants(door.screen);
  door.facts.day_key = day_key_of(door.platform.date());

  const bool local_command = door.facts.command_tail == "LOCAL";
  if (!local_command) read_configuration(door.platform.files(), door.facts, door.game);
  const bool local = local_command || read_caller(door.platform.files(), door.facts);
  if (local) require_sysop_console(door);
  if (local_command)
    set_up_local_mode(door);
  else if (!local)
    set_up_serial_line(door.platform, door.facts, door.screen);

  set_up_hot_keys(door);
  door.clock.deadline = deadline_from(door, door.facts.drop_lines[drop_line::minutes]);
}

}  // namespace korvane
