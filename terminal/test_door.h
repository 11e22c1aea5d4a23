// A door state and its caller's terminal on the simulated machine for the terminal and
// exit tests: remote mode with the colour filling, CTS and carrier up, an hour left, files
// in a fresh directory.
#pragma once

#include <functional>
#include <string>

#include "core/door_constants.h"
#include "core/door_state.h"
#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "terminal/caller_terminal.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "terminal/supervision.h"
#include "testing/scratch_directory.h"

namespace korvane::testing {

constexpr std::uint16_t control_port = 1020;
constexpr std::uint16_t status_port = 1022;
// CTS, DSR and carrier up: a modem ready to take what the door sends.
constexpr std::uint8_t cts_and_carrier =
    modem_register::cts | modem_register::dsr | modem_register::carrier;
constexpr std::uint8_t dtr = modem_register::dtr;

struct TestDoor {
  explicit TestDoor(bool remote = true)
      : directory(scratch.path()),
        sim(directory),
        door(sim),
        caller_terminal(door),
        terminal(caller_terminal.terminal()) {
    door.facts.local_mode = !remote;
    door.facts.modem_control_port = control_port;
    door.facts.modem_status_port = status_port;
    sim.registers[status_port] = cts_and_carrier;
    sim.registers[control_port] = modem_register::rts;  // DTR down
    door.facts.drop_lines[drop_line::screen_length] = "24";
    door.facts.bbs_name = "STARPORT";
    set_door_constants(door.screen);
    door.clock.deadline = sim.time() + 3600;
    colour_filling(door.screen);
  }

  // Runs an exit path and returns the status the process ended with (-1: it did not end).
  int status_of(const std::function<void()>& action) {
    try {
      action();
    } catch (const ProcessEnded& ended) {
      return ended.status;
    }
    return -1;
  }

  // The text of a console row as UTF-8, trailing blanks removed.
  std::string row(int number) { return trimmed(sim.console().row_utf8(Row{number})); }
  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  bool dtr_raised() const {
    return !sim.port_writes.empty() && sim.port_writes.back().first == control_port &&
           (sim.port_writes.back().second & dtr) != 0;
  }

  ScratchDirectory scratch;
  std::string directory;
  SimPlatform sim;
  DoorState door;
  DoorTerminal caller_terminal;
  CallerTerminal& terminal;
};

}  // namespace korvane::testing
