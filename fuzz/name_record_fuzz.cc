// Fuzz target: the input is the names file KORVANE.NAM beside a player file of three
// players, two of them stored under one name. The steps of a visit that read it run on
// it: finding the caller's record (and claiming one), the sysop's list of players, and
// storing a new fleet under a name of its own.
#include "core/door_state.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim_platform.h"
#include "store/name_file.h"
#include "store/player_file.h"

using namespace korvane;

namespace {

std::string player_record(const std::string& count, const std::string& name) {
  std::string record = count + name;
  record.resize(3 + 20, ' ');
  return record + std::string(225, '1') + "031594" + "K";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file(player_file_name,
                              player_record("  3", "ABC_BARTHOLOMEW_JONE") +
                                  player_record("  3", "ABC_BARTHOLOMEW_JONE") +
                                  player_record("  3", "ABC_BARTHOLOMEW_JO~2"));
  fuzzing::write_scratch_file(name_file_name, fuzzing::text_of(data, size));
  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  door.facts.player_name = "ABC_BARTHOLOMEW_JONE";
  door.facts.caller_name = "ABC_Bartholomew_Jonesy";
  door.facts.day_key = "031594";
  door.game.shots_left_today = 25;

  fuzzing::run_step([&] { door.game.callers_record = find_player(door.platform, door.facts); });
  fuzzing::run_step([&] { read_players(door.platform.files()); });
  door.facts.player_name = "ABC_BARTHOLOMEW_JONE";
  door.game.fleet_ruined = false;
  fuzzing::run_step([&] { store_new_fleet(door.platform.files(), door.facts, door.game); });
  return 0;
}
