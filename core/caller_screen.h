// The caller's screen and keyboard: what the writer and the input engine keep between
// calls (the text being written, the colours, the line count, the keys typed ahead) and
// the texts they draw with.
#pragma once

#include <array>
#include <string>

namespace korvane {

struct CallerScreen {
  // Output.
  std::string output_buffer;
  bool no_newline = false;
  long line_counter = 0;
  std::string pending_colour;
  int current_colour = 0;
  std::array<std::string, 21> colour_table;  // entries 1 to 20

  // Input.
  std::string input_result;
  int input_mode = 0;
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
