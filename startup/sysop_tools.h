// The sysop's tools on the command line: --players, --top-ten and --new-season, each
// started as a visit starts (command tail and configuration) and told on the streams given.
#pragma once

#include <ostream>
#include <string>

#include "platform/platform.h"
#include "screens/bulletins.h"

namespace korvane {

// korvane --players CONFIG: prints the list on out; a failure is told on errors. The
// exit status.
int show_players(Platform& platform, const std::string& command_tail, std::ostream& out,
                 std::ostream& errors);
// korvane --top-ten CONFIG [--ansi]: on out the bytes of the bulletin of that kind that a
// visit leaving the game now would write, from the score file read under a shared lock;
// nothing is created or changed (a game without a score file gets the table of start
// entries). A failure is told on errors. The exit status.
int top_ten_command(Platform& platform, const std::string& command_tail, BulletinKind kind,
                    std::ostream& out, std::ostream& errors);
// korvane --new-season CONFIG: the new season, told on out; a refusal or failure on errors.
// The exit status.
int new_season_command(Platform& platform, const std::string& command_tail, std::ostream& out,
                       std::ostream& errors);

}  // namespace korvane
