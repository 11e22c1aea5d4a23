// The error trap: reports a failure on both screens, appends it to REPORT.ERR and ends
// the visit through the normal exit.
#include "exits/error_trap.h"

#include <new>
#include <stdexcept>

#include "core/exit_status.h"
#include "core/text.h"
#include "core/visit_end.h"
#include "exits/exit_paths.h"
#include "platform/door_error.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// "*Korvane V1.0c ERROR 53 on 03-15-1994 at 21:05:33" and the explanation line, in one
// write, so that a log that cannot take them (a full disk) keeps neither. Whether
// REPORT.ERR took them.
bool log_failure(Platform& platform, const VisitFacts& facts, int error_number,
                 const std::string& explanation) {
  Files& files = platform.files();
  std::string incident = "*" + facts.title_text + " ERROR" + number_text(error_number) + " on " +
                         platform.date() + " at " + platform.time_of_day();
  try {
    FileHandle log = files.open_text_append("REPORT.ERR");
    try {
      files.write_line(log, incident + "\r\n" + explanation);
    } catch (const DoorError&) {
      files.close(log);
      return false;
    }
    files.close(log);
  } catch (const DoorError&) {
    return false;
  }
  return true;
}

// The failure is shown on both screens even when REPORT.ERR cannot take it (a full
// disk); the visit then ends with the status that says the report itself failed.
void report(DoorState& door, int error_number) {
  door.tally.error_trap_flag = true;
  DoorTerminal door_terminal(door);
  CallerTerminal& terminal = door_terminal.terminal();
  screen_clear(terminal);
  door.platform.console().clear();
  write_line(terminal, "Please notify SYSOP: Execution Failure In " + door.facts.title_text);
  write_line(terminal,
             "Error" + number_text(error_number) + "... Please Read REPORT.ERR for Information");
  std::string explanation = explanation_for(error_number);
  bool logged = log_failure(door.platform, door.facts, error_number, explanation);
  door.screen.line_counter = 1;
  write_line(terminal, explanation);
  normal_exit(terminal, logged ? exit_status::error_trap : exit_status::trap_failed);
}

// A failure inside the trap is not reported again: the line is handed back to the BBS
// as well as can be and the process ends.
[[noreturn]] void trap_failed(DoorState& door) {
  try {
    close_everything(door.platform);
    raise_dtr(door.platform, door.facts);
  } catch (const std::exception&) {
  }
  end_visit(door, exit_status::trap_failed);
}

}  // namespace

void error_trap(DoorState& door, int error_number) {
  try {
    report(door, error_number);
  } catch (const std::exception&) {
  }
  trap_failed(door);
}

void run_with_error_trap(DoorState& door, const std::function<void()>& body) {
  int number = error_number::internal_error;
  try {
    body();
    // The door's flow never returns; should it, the visit still ends in order.
    DoorTerminal door_terminal(door);
    normal_exit(door_terminal.terminal());
  } catch (const DoorError& failure) {
    number = failure.number;
  } catch (const std::bad_alloc&) {
    number = error_number::out_of_memory;
  } catch (const std::out_of_range&) {
    number = error_number::subscript_out_of_range;
  } catch (const std::length_error&) {
    number = error_number::subscript_out_of_range;
  } catch (const std::overflow_error&) {
    number = error_number::overflow;
  } catch (const std::exception&) {
    number = error_number::internal_error;
  }
  error_trap(door, number);
}

}  // namespace korvane
