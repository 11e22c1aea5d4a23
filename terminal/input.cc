// The input engine: polls the sysop's keyboard and the caller's modem in line, single-key
// or poll mode, hands out ";"-separated answers one by one and gives up after five
// minutes without an answer.
#include "terminal/input.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/exit_status.h"
#include "core/text.h"
#include "terminal/colour.h"
#include "terminal/supervision.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr long inactivity_minutes = 5;
constexpr std::size_t longest_answer = 255;

// The next key: from the type-ahead queue when it holds one (no carrier check then),
// otherwise the local keyboard, which wins over the modem.
std::string take_key(CallerTerminal& terminal) {
  if (!terminal.screen.type_ahead.empty()) {
    std::string key(1, terminal.screen.type_ahead.front());
    terminal.screen.type_ahead.erase(0, 1);
    return key;
  }
  carrier_check(terminal);
  std::string key = terminal.platform.read_key();
  if (key.empty() && !terminal.facts.local_mode && terminal.platform.serial_waiting() > 0)
    key = std::string(1, terminal.platform.serial_read());
  return key;
}

void erase_last(CallerTerminal& terminal) {
  if (terminal.screen.answer_in_progress.empty()) return;
  terminal.screen.answer_in_progress.pop_back();
  terminal.platform.console().print(terminal.screen.local_erase);
  if (!terminal.facts.local_mode) {
    wait_for_clear_to_send(terminal);
    terminal.platform.serial_send(terminal.screen.remote_erase);
  }
}

// Echoes a printable key in line mode and stores it; true when the call is complete.
bool take_printable(CallerTerminal& terminal, input_mode& mode, const std::string& key) {
  bool line_mode = mode == input_mode::line;
  if (line_mode) terminal.platform.console().print(key);
  if (!terminal.facts.local_mode) {
    wait_for_clear_to_send(terminal);
    if (line_mode) terminal.platform.serial_send(key);
  }
  // Keys beyond the longest answer have been echoed but are not kept.
  if (terminal.screen.answer_in_progress.size() >= longest_answer) return false;
  terminal.screen.answer_in_progress += key;
  carrier_check(terminal);
  if (mode != input_mode::single_key) return false;
  mode = input_mode::line;
  return true;
}

// Moves everything after the first ";" to the type-ahead queue, each ";" of it becoming
// a carriage return, and ends the queue with one more.
void queue_further_answers(CallerTerminal& terminal) {
  std::size_t separator = terminal.screen.answer_in_progress.find(';');
  if (separator == std::string::npos) return;
  terminal.screen.type_ahead += terminal.screen.answer_in_progress.substr(separator + 1);
  terminal.screen.answer_in_progress.resize(separator);
  std::replace(terminal.screen.type_ahead.begin(), terminal.screen.type_ahead.end(), ';', '\r');
  terminal.screen.type_ahead += '\r';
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

void inactivity_exit(CallerTerminal& terminal) {
  write_line(terminal, "No input in " + std::to_string(inactivity_minutes) +
                           " minutes!  Returning to " + terminal.facts.bbs_name + ".");
  terminal.ending.close_and_release(exit_status::inactivity);
}

std::string input_engine(CallerTerminal& terminal, input_mode mode, std::string_view prompt) {
  write_text(terminal, prompt);
  terminal.screen.answer_in_progress.clear();
  terminal.screen.line_counter = 0;
  terminal.clock.inactivity_deadline =
      clock_seconds(terminal.platform, terminal.clock) + inactivity_minutes * 60;
  for (;;) {
    terminal.platform.step_boundary();
    const long now = clock_seconds(terminal.platform, terminal.clock);
    if (now > terminal.clock.inactivity_deadline) inactivity_exit(terminal);
    std::string key = take_key(terminal);
    if (key == "\r") {
      write_line(terminal, "");
      break;
    }
    if (key == "\b" || key == "\a") {
      erase_last(terminal);
      continue;
    }
    if (mode == input_mode::key_poll) {
      terminal.screen.answer_in_progress = key;
      break;
    }
    if (!printable(key)) {
      if (key.empty())
        wait_for_key(terminal.platform, terminal.facts,
                     terminal.clock.inactivity_deadline + 1 - now);
      continue;
    }
    if (take_printable(terminal, mode, key)) break;
  }
  queue_further_answers(terminal);
  terminal.screen.no_newline = false;
  terminal.screen.write_in_progress.clear();
  terminal.screen.pending_colour.clear();
  return std::exchange(terminal.screen.answer_in_progress, {});
}

std::string read_upper(CallerTerminal& terminal, input_mode mode) {
  return upper_case(input_engine(terminal, mode));
}

void enter_pause(CallerTerminal& terminal) {
  terminal.screen.line_counter = 0;
  colour_write(terminal, Colour::bright_white, "Press [");
  colour_write(terminal, Colour::light_green, "ENTER");
  colour_write(terminal, Colour::bright_white, "] to continue...");
  // Printable keys are swallowed; Enter ends the pause.
  while (!read_upper(terminal, input_mode::single_key).empty()) {
  }
}

void pause_routine(CallerScreen& screen) { screen.line_counter = 0; }

}  // namespace korvane
