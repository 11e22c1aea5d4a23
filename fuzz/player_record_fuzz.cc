// Fuzz target: the input is the player file KORVANE.PLR. Every reading of it that the
// game does runs on it in the order of a visit: the player count, the caller's record,
// the names list, each fleet and its grid, the daily refresh of the caller's shots, and
// the search for a record to store a new fleet in.
#include "core/door_state.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim_platform.h"
#include "store/player_file.h"

using namespace korvane;

namespace {

constexpr std::size_t record_length = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file(player_file_name, fuzzing::text_of(data, size));
  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  door.facts.player_name = "NEWBIE";
  door.facts.day_key = "031594";
  door.game.shots_left_today = 25;
  const int records = static_cast<int>(size / record_length);

  fuzzing::run_step([&] { door.game.player_count = read_player_count(door.platform.files()); });
  fuzzing::run_step([&] { door.game.callers_record = find_player(door.platform, door.facts); });
  fuzzing::run_step([&] { list_names(door.platform.files(), 1, records + 1); });
  for (int n = 1; n <= records; ++n)
    fuzzing::run_step(
        [&] { door.game.grid = decode_grid(read_fleet(door.platform.files(), n).grid_string); });
  if (door.game.callers_record > 0)
    fuzzing::run_step([&] { daily_refresh(door.platform.files(), door.facts, door.game); });
  door.game.grid.clear();
  fuzzing::run_step([&] { store_new_fleet(door.platform.files(), door.facts, door.game); });
  return 0;
}
