// The key-poll loop of the opponent selection screen.
#include "terminal/key_poll.h"

#include "terminal/input.h"
#include "terminal/supervision.h"

namespace korvane {

namespace {

constexpr long inactivity_seconds = 300;

}  // namespace

// Each poll restarts the input engine's own deadline, so the loop keeps its own and
// ends the visit the way the engine does. A sysop chat that ended during the loop gives
// the interrupted wait a fresh deadline; the loop takes that one over. The wait sleeps
// until the first second past the deadline, unless a hot key ran just before it: the
// clock was read before the hot key, so the loop looks again first.
std::string next_polled_key(CallerTerminal& terminal) {
  long idle_deadline = clock_seconds(terminal.platform, terminal.clock) + inactivity_seconds;
  long chats_seen = terminal.clock.chats_ended;
  for (;;) {
    std::string key = read_upper(terminal, input_mode::key_poll);
    if (!key.empty()) return key;
    if (terminal.clock.chats_ended != chats_seen) {
      chats_seen = terminal.clock.chats_ended;
      idle_deadline = terminal.clock.chat_inactivity_deadline;
    }
    const long now = clock_seconds(terminal.platform, terminal.clock);
    if (now > idle_deadline) inactivity_exit(terminal);
    if (terminal.platform.step_boundary()) continue;
    wait_for_key(terminal.platform, terminal.facts, idle_deadline + 1 - now);
  }
}

}  // namespace korvane
