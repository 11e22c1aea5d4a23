// The ways a visit of the real door ends, each acted out on a caller on COM1: what the
// caller or the sysop does, and the exit status and words the door must end with. Shared
// by the tests of the end-of-visit line and of the visit log.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/door_in_terminal.h"

namespace korvane::testing {

struct VisitEnding {
  std::string ending;
  std::string minutes;  // granted by the drop file
  std::function<bool(CallerOnComOne&)> act;
  int status;
  std::string words;  // how the end-of-visit line and the visit log say it ended
};

inline std::vector<VisitEnding> visit_endings() {
  const auto at_title = [](CallerOnComOne& visit) { return visit.caller_sees("continue..."); };
  return {
      {"caller leaves the game", "30",
       [=](CallerOnComOne& visit) {
         if (!at_title(visit)) return false;
         visit.caller.send("\r");
         if (!visit.caller_sees("To Lock")) return false;
         visit.caller.send("!");
         if (!visit.caller_sees("Venmark")) return false;
         visit.caller.send("\r");
         return true;
       },
       0, "the player left the game"},
      {"caller hangs up", "30",
       [=](CallerOnComOne& visit) {
         if (!at_title(visit)) return false;
         ::close(visit.caller.master);
         visit.caller.master = -1;
         return true;
       },
       4, "the caller hung up"},
      {"no time granted", "0", [](CallerOnComOne&) { return true; }, 5,
       "the player's time ran out"},
      {"sysop presses F10", "30",
       [=](CallerOnComOne& visit) {
         if (!at_title(visit)) return false;
         visit.door->type("\x1b[21~");
         return true;
       },
       3, "the sysop sent the caller back to the BBS"},
      {"the player file cannot be opened", "30",
       [=](CallerOnComOne& visit) {
         if (!at_title(visit)) return false;
         fs::create_directory(visit.directory.path / "KORVANE.PLR");
         visit.caller.send("\r");
         return true;
       },
       7, "a failure was reported and logged in REPORT.ERR"},
      {"SIGTERM", "30",
       [=](CallerOnComOne& visit) {
         if (!at_title(visit)) return false;
         visit.door->signal(SIGTERM);
         return true;
       },
       128 + SIGTERM, "the door was told to stop (SIGTERM)"},
  };
}

// Plays a visit to its ending: the door started, the ending acted out, the door ended by
// itself with the ending's exit status.
inline ::testing::AssertionResult play_to_the_end(CallerOnComOne& visit,
                                                  const VisitEnding& ending) {
  if (visit.caller.master < 0 || !visit.door->started())
    return ::testing::AssertionFailure() << "the door did not start";
  if (!ending.act(visit))
    return ::testing::AssertionFailure() << visit.caller.received << "\n--- console:\n"
                                         << visit.door->output;
  const int status = visit.door->finish(time_limit);
  if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "wait status " << status;
  if (WEXITSTATUS(status) != ending.status)
    return ::testing::AssertionFailure()
           << "exit status " << WEXITSTATUS(status) << ", not " << ending.status;
  return ::testing::AssertionSuccess();
}

}  // namespace korvane::testing
