// The ten-line configuration file: who runs the board, the drop file, the locked rate,
// the bulletin files and the daily allowance.
#include "core/configuration.h"

#include <cmath>
#include <limits>

#include "core/text.h"

namespace korvane {

namespace {

// A locked rate above the fastest rate the door opens a line at becomes that rate.
constexpr double highest_locked_rate = 19200;

// Reads the next line: trailing blanks removed, upper-cased.
std::string read_configuration_line(Files& files, FileHandle file) {
  return upper_case(trim_right(files.read_line(file)));
}

std::string with_trailing_backslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

}  // namespace

void read_configuration(Files& files, VisitFacts& facts, GameState& game) {
  const FileHandle file = files.open_text_read(facts.command_tail);

  // The two names are shown to the caller: no control byte of theirs reaches the line.
  facts.operator_name = printable_text(read_configuration_line(files, file));
  facts.bbs_name = printable_text(read_configuration_line(files, file));
  facts.drop_file_type = read_configuration_line(files, file);
  facts.drop_file_directory = with_trailing_backslash(read_configuration_line(files, file));
  facts.locked_rate = read_configuration_line(files, file);
  if (numeric_value(facts.locked_rate) > highest_locked_rate) facts.locked_rate = "19200";
  facts.bulletin_directory = with_trailing_backslash(read_configuration_line(files, file));
  facts.plain_bulletin_name = read_configuration_line(files, file);
  facts.ansi_bulletin_name = read_configuration_line(files, file);
  facts.daily_allowance = numeric_value(read_configuration_line(files, file));
  read_configuration_line(files, file);  // line 10 is not used; anything after it is ignored

  // An allowance too large for a shot count is an overflow, not a wrapped count.
  if (std::fabs(facts.daily_allowance) > std::numeric_limits<int>::max())
    throw DoorError(error_number::overflow);
  game.shots_left_today = round_half_even(facts.daily_allowance);
  files.close(file);
}

}  // namespace korvane
