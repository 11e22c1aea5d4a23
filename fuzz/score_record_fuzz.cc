// Fuzz target: the input is the score file KORVANE.SCR. The game's readings of it run on
// it in the order of a visit: the caller's record, the score, a new record appended, and
// every record ranked into the top-ten table.
#include "core/door_state.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim_platform.h"
#include "screens/top_ten.h"
#include "store/score_file.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file(score_file_name, fuzzing::text_of(data, size));
  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  door.facts.player_name = "BOB";

  fuzzing::run_step(
      [&] { door.game.score_record = find_score_record(door.platform.files(), door.facts); });
  if (door.game.score_record > 0)
    fuzzing::run_step([&] { read_score(door.platform.files(), door.game); });
  fuzzing::run_step([&] { append_score_record(door.platform.files(), door.facts, door.game); });
  fuzzing::run_step([&] { rank_top_ten(read_all_scores(door.platform.files())); });
  return 0;
}
