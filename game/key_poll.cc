// The key-poll loop of the opponent selection screen.
#include "game/key_poll.h"

#include "terminal/input.h"
#include "terminal/supervision.h"

namespace korvane {

namespace {

constexpr long inactivity_seconds = 300;
constexpr int poll_wait_milliseconds = 500;

}  // namespace

// Each poll restarts the input engine's own deadline, so the loop keeps its own and
// ends the visit the way the engine does. A sysop chat that ended during the loop gives
// the interrupted wait a fresh deadline; the loop takes that one over.
std::string next_polled_key(DoorState& door) {
  long idle_deadline = clock_seconds(door) + inactivity_seconds;
  long chats_seen = door.chats_ended;
  for (;;) {
    std::string key = read_upper(door, input_mode::key_poll);
    if (!key.empty()) return key;
    if (door.chats_ended != chats_seen) {
      chats_seen = door.chats_ended;
      idle_deadline = door.chat_inactivity_deadline;
    }
    if (clock_seconds(door) > idle_deadline) inactivity_exit(door);
    door.platform.step_boundary();
    door.platform.wait_for_input(poll_wait_milliseconds);
  }
}

}  // namespace korvane
