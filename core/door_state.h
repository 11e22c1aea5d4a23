// The door state: the visit's parts together, held by the top-level flow. Created with
// the process, never freed; functions below the flow take only the parts they use.
#pragma once

#include "core/caller_screen.h"
#include "core/game_state.h"
#include "core/visit_clock.h"
#include "core/visit_facts.h"
#include "core/visit_tally.h"
#include "platform/platform.h"

namespace korvane {

struct DoorState {
  explicit DoorState(Platform& machine) : platform(machine) {}

  Platform& platform;
  VisitFacts facts;
  VisitClock clock;
  VisitTally tally;
  CallerScreen screen;
  GameState game;
};

}  // namespace korvane
