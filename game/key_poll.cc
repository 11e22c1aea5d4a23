// The key-poll loop of the opponent selection screen.
#include "game/key_poll.h"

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
std::string next_polled_key(DoorState& door) {
  long idle_deadline = clock_seconds(door.platform, door.clock) + inactivity_seconds;
  long chats_seen = door.clock.chats_ended;
  for (;;) {
    std::string key = read_upper(door, input_mode::key_poll);
    if (!key.empty()) return key;
    if (door.clock.chats_ended != chats_seen) {
      chats_seen = door.clock.chats_ended;
      idle_deadline = door.clock.chat_inactivity_deadline;
    }
    const long now = clock_seconds(door.platform, door.clock);
    if (now > idle_deadline) inactivity_exit(door);
    if (door.platform.step_boundary()) continue;
    wait_for_key(door.platform, door.facts, idle_deadline + 1 - now);
  }
}

}  // namespace korvane
