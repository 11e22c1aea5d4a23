// The sysop's tools on the command line: --players, --top-ten and --new-season, each
// started as a visit starts (command tail and configuration) and told on the streams given.
#include "startup/sysop_tools.h"

#include "core/door_state.h"
#include "core/exit_status.h"
#include "screens/top_ten.h"
#include "startup/startup.h"
#include "store/score_file.h"
#include "sysop/new_season.h"
#include "sysop/players_list.h"

namespace korvane {

int show_players(Platform& platform, const std::string& command_tail, std::ostream& out,
                 std::ostream& errors) {
  DoorState door(platform);
  try {
    read_configuration_as_visit(door, command_tail);
    out << players_list(door.platform.files(), door.facts, door.game);
    return exit_status::normal;
  } catch (const DoorError& failure) {
    errors << "korvane: cannot list the players: " << failure.what() << "\n";
    return exit_status::tool_failed;
  }
}

int top_ten_command(Platform& platform, const std::string& command_tail, BulletinKind kind,
                    std::ostream& out, std::ostream& errors) {
  DoorState door(platform);
  try {
    read_configuration_as_visit(door, command_tail);
    const TopTen table =
        rank_top_ten(read_all_scores(door.platform.files(), MissingRecords::refuse));
    out << bulletin_file_bytes(bulletin_file_lines(door.screen, table, kind)) << std::flush;
  } catch (const DoorError& failure) {
    errors << "korvane: cannot show the top ten: " << failure.what() << "\n";
    return exit_status::tool_failed;
  }
  // A reader that went away (a closed pipe, a dropped SSH link) did not get the bulletin.
  if (!out) {
    errors << "korvane: cannot show the top ten: the bulletin could not all be written to standard output\n";
    return exit_status::tool_failed;
  }
  return exit_status::normal;
}

int new_season_command(Platform& platform, const std::string& command_tail, std::ostream& out,
                       std::ostream& errors) {
  DoorState door(platform);
  try {
    read_configuration_as_visit(door, command_tail);
    const NewSeason season = start_new_season(
        door.platform, door.facts, [&platform](const std::string& from, const std::string& to) {
          platform.files().move(from, to);
        });
    if (season.moves.empty()) {
      out << "The game has no player file, score file or bulletin yet: nothing to move.\n";
    } else {
      // The folder as the moved files' paths spell it, with the machine's separator.
      const std::string& first_moved = season.moves.front().to;
      out << "New season: last season's files are now in "
          << first_moved.substr(0, first_moved.find_last_of("/\\") + 1) << "\n";
      for (const SeasonMove& moved : season.moves)
        out << "  " << moved.from << " -> " << moved.to << "\n";
    }
    out << "The next visit starts an empty game.\n";
    return exit_status::normal;
  } catch (const GameInUse& refusal) {
    errors << "korvane: no new season: " << refusal.what()
           << ". Try again when no caller is in the game.\n";
    return exit_status::game_in_use;
  } catch (const DoorError& failure) {
    errors << "korvane: no new season: " << failure.what() << "\n";
    return exit_status::tool_failed;
  }
}

}  // namespace korvane
