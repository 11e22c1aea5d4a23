// The visit log, KORVANE.LOG in the door's folder: one line for every visit, appended by
// every node that plays on the folder, whichever way the visit ends.
#pragma once

#include "core/visit_clock.h"
#include "core/visit_facts.h"
#include "core/visit_tally.h"
#include "platform/platform.h"

namespace korvane {

inline constexpr const char* visit_log_name = "KORVANE.LOG";

// Tells the platform the visit as it stands, for the line it appends should a signal end
// the process. Called when the visit starts and whenever the visit's counts change.
void keep_visit_for_signals(Platform& platform, const VisitFacts& facts, const VisitTally& tally);

// Appends the visit's line with this exit status. A log that cannot be written is noted
// for the sysop and changes nothing else: this never fails.
void log_visit(Platform& platform, const VisitFacts& facts, VisitClock& clock,
               const VisitTally& tally, int status) noexcept;

}  // namespace korvane
