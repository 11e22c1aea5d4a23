// The input engine: polls the sysop's keyboard and the caller's modem in line, single-key
// or poll mode, hands out ";"-separated answers one by one and gives up after five
// minutes without an answer.
#include "terminal/input.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/exit_status.h"
#include "core/text.h"
#include "core/visit_end.h"
#include "terminal/colour.h"
#include "terminal/supervision.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr long inactivity_minutes = 5;
constexpr std::size_t longest_answer = 255;

// The next key: from the type-ahead queue when it holds one (no carrier check then),
// otherwise the local keyboard, which wins over the modem.
std::string take_key(DoorState& door) {
  if (!door.screen.type_ahead.empty()) {
    std::string key(1, door.screen.type_ahead.front());
    door.screen.type_ahead.erase(0, 1);
    return key;
  }
  carrier_check(door);
  std::string key = door.platform.read_key();
  if (key.empty() && !door.facts.local_mode && door.platform.serial_waiting() > 0)
    key = std::string(1, door.platform.serial_read());
  return key;
}

void erase_last(DoorState& door) {
  if (door.screen.answer_in_progress.empty()) return;
  door.screen.answer_in_progress.pop_back();
  door.platform.console().print(door.screen.local_erase);
  if (!door.facts.local_mode) {
    wait_for_clear_to_send(door);
    door.platform.serial_send(door.screen.remote_erase);
  }
}

// Echoes a printable key in line mode and stores it; true when the call is complete.
bool take_printable(DoorState& door, int& mode, const std::string& key) {
  bool line_mode = mode == input_mode::line;
  if (line_mode) door.platform.console().print(key);
  if (!door.facts.local_mode) {
    wait_for_clear_to_send(door);
    if (line_mode) door.platform.serial_send(key);
  }
  // Keys beyond the longest answer have been echoed but are not kept.
  if (door.screen.answer_in_progress.size() >= longest_answer) return false;
  door.screen.answer_in_progress += key;
  carrier_check(door);
  if (mode != input_mode::single_key) return false;
  mode = input_mode::line;
  return true;
}

// Moves everything after the first ";" to the type-ahead queue, each ";" of it becoming
// a carriage return, and ends the queue with one more.
void queue_further_answers(DoorState& door) {
  std::size_t separator = door.screen.answer_in_progress.find(';');
  if (separator == std::string::npos) return;
  door.screen.type_ahead += door.screen.answer_in_progress.substr(separator + 1);
  door.screen.answer_in_progress.resize(separator);
  std::replace(door.screen.type_ahead.begin(), door.screen.type_ahead.end(), ';', '\r');
  door.screen.type_ahead += '\r';
}

bool printable(const std::string& key) {
  return !key.empty() && static_cast<unsigned char>(key[0]) >= ' ';
}

}  // namespace

void wait_for_key(Platform& platform, const VisitFacts& facts, long seconds) {
  platform.wait({.keys = true,
                 .caller_input = !facts.local_mode,
                 .line_status = !facts.local_mode,
                 .seconds = seconds});
}

void inactivity_exit(DoorState& door) {
  write_line(door, "No input in " + std::to_string(inactivity_minutes) +
                       " minutes!  Returning to " + door.facts.bbs_name + ".");
  close_and_release(door, exit_status::inactivity);
}

std::string input_engine(DoorState& door, int mode, std::string_view prompt) {
  write_text(door, prompt);
  door.screen.answer_in_progress.clear();
  door.screen.line_counter = 0;
  door.clock.inactivity_deadline =
      clock_seconds(door.platform, door.clock) + inactivity_minutes * 60;
  for (;;) {
    door.platform.step_boundary();
    const long now = clock_seconds(door.platform, door.clock);
    if (now > door.clock.inactivity_deadline) inactivity_exit(door);
    std::string key = take_key(door);
    if (key == "\r") {
      write_line(door, "");
      break;
    }
    if (key == "\b" || key == "\a") {
      erase_last(door);
      continue;
    }
    if (mode == input_mode::key_poll) {
      door.screen.answer_in_progress = key;
      break;
    }
    if (!printable(key)) {
      if (key.empty())
        wait_for_key(door.platform, door.facts, door.clock.inactivity_deadline + 1 - now);
      continue;
    }
    if (take_printable(door, mode, key)) break;
  }
  queue_further_answers(door);
  door.screen.no_newline = false;
  door.screen.write_in_progress.clear();
  door.screen.pending_colour.clear();
  return std::exchange(door.screen.answer_in_progress, {});
}

std::string read_upper(DoorState& door, int mode) { return upper_case(input_engine(door, mode)); }

void enter_pause(DoorState& door) {
  door.screen.line_counter = 0;
  colour_write(door, Colour::bright_white, "Press [");
  colour_write(door, Colour::light_green, "ENTER");
  colour_write(door, Colour::bright_white, "] to continue...");
  // Printable keys are swallowed; Enter ends the pause.
  while (!read_upper(door, input_mode::single_key).empty()) {
  }
}

void pause_routine(CallerScreen& screen) { screen.line_counter = 0; }

}  // namespace korvane
