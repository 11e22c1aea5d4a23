// The caller's screen and keyboard: what the writer and the input engine keep between
// calls (the text being written, the colours, the line count, the keys typed ahead) and
// the texts they draw with.
#pragma once

#include <array>
#include <string>

namespace korvane {

struct CallerScreen {
  // Output: the text of the write in progress and whether it ends the line. A hot key
  // that writes (the chat) writes that text again after itself; the interrupted write
  // then finds nothing left to send.
  std::string write_in_progress;
  bool no_newline = false;
  long line_counter = 0;
  std::string pending_colour;
  int current_colour = 0;
  std::array<std::string, 21> colour_table;  // entries 1 to 20

  // Input: the answer being typed (the chat drops it) and the keys typed ahead.
  std::string answer_in_progress;
  std::string type_ahead;

  // Constants, set during start-up (see set_door_constants).
  char line_feed = 0;
  std::string solid_glyph;
  std::string medium_glyph;
  std::string light_glyph;
  std::string local_erase;
  std::string remote_erase;
};

}  // namespace korvane
