// One visit: start-up under the error trap, then the game, which ends the process.
#include "core/visit_log.h"
#include "exits/error_trap.h"
#include "game/game_flow.h"
#include "startup/startup.h"

namespace korvane {

void run_door(Platform& platform, const std::string& command_tail, const DoorSettings& settings) {
  DoorState door(platform);
  take_command_tail(door, command_tail, settings);
  keep_visit_for_signals(door.platform, door.facts, door.tally);
  run_with_error_trap(door, [&door] {
    start_up(door);
    keep_visit_for_signals(door.platform, door.facts, door.tally);
    enter_game(door);
  });
}

}  // namespace korvane
