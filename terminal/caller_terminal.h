// The caller's terminal: what writing to both screens and reading keys use (the platform,
// the visit's facts, the clock, the caller's screen) and the way a write or a wait ends
// the visit (a lost carrier, the time limit, five minutes without input).
#pragma once

#include "core/caller_screen.h"
#include "core/visit_clock.h"
#include "core/visit_facts.h"
#include "core/visit_tally.h"
#include "platform/platform.h"
#include "terminal/visit_ending.h"

namespace korvane {

// References to the visit's parts, held for the length of a call; the writer, the colour
// writes, the input engine and the time checks take it.
struct CallerTerminal {
  Platform& platform;
  const VisitFacts& facts;
  VisitClock& clock;
  CallerScreen& screen;
  // Once the error trap has run, writes no longer wait for CTS; the game adds its shots and
  // the bulletins their remarks.
  VisitTally& tally;
  VisitEnding& ending;
};

}  // namespace korvane
