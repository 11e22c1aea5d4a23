// The caller's terminal over the whole door state, for the top-level flow: the writer gets
// the state's parts, and a write that ends the visit ends it the way every visit ends
// (core/visit_end).
#pragma once

#include "core/door_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

class DoorTerminal final : public VisitEnding {
 public:
  explicit DoorTerminal(DoorState& door)
      : door_(door),
        terminal_{door.platform, door.facts, door.clock, door.screen, door.tally, *this} {}
  DoorTerminal(const DoorTerminal&) = delete;
  DoorTerminal& operator=(const DoorTerminal&) = delete;

  CallerTerminal& terminal() { return terminal_; }

 private:
  [[noreturn]] void end_closing_and_releasing(int status) override;
  [[noreturn]] void end_quickly(int status) override;

  DoorState& door_;
  CallerTerminal terminal_;
};

}  // namespace korvane
