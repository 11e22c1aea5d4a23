// The door state: the one record of process-wide values that every part of the door
// reads and updates. Created with the process, never freed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/grid.h"
#include "platform/caller_charset.h"
#include "platform/line_source.h"
#include "platform/platform.h"

namespace korvane {

enum class CursorPhase { placement, targeting };

struct DoorState {
  explicit DoorState(Platform& machine) : platform(machine) {}

  Platform& platform;

  // Identity.
  std::string title_text = "Korvane V1.0c";
  std::string command_tail;  // upper-cased: "LOCAL" or the configuration file's path

  // Mode and line.
  bool local_mode = false;
  std::string rate_text;
  std::uint16_t modem_control_port = 0;
  std::uint16_t modem_status_port = 0;
  // Where the caller's line comes from: the command line's --stdio or --socket, a
  // DOOR32.SYS comm handle, or else the serial port that the drop file names.
  LineSource line_source;
  // What the caller's terminal speaks (--caller-charset); the line converts to it.
  CallerCharset::Kind caller_charset = CallerCharset::Kind::cp437;

  // Caller: the drop file named on the command line (empty: the configuration's), drop
  // lines 1 to 80 (slot 0 unused) and the player name.
  std::string drop_file_path;
  std::array<std::string, 81> drop_lines;
  std::string player_name;  // upper case, at most 20 characters, no control byte
  // The caller's whole name as the drop file gives it, trimmed, no control byte; it tells
  // apart callers whose names cut alike. Empty: the player name is the whole name.
  std::string caller_name;
  // The node as the drop file names it (DOOR.SYS line 4, DOOR32.SYS line 11, the x of
  // DORINFOx.DEF); empty when it names none.
  std::string node;

  // Configuration lines 1 to 9; the operator and BBS names hold no control byte.
  std::string operator_name;
  std::string bbs_name;
  std::string drop_file_type;
  std::string drop_file_directory;
  std::string locked_rate;
  std::string bulletin_directory;
  std::string plain_bulletin_name;
  std::string ansi_bulletin_name;
  double daily_allowance = 0;

  // Play.
  long shots_left_today = 0;
  std::string day_key;
  // The name whose "~" key grants 50 shots (--bonus-name; empty, the default: nobody's).
  std::string bonus_name;
  // For the visit log: what the caller did during this visit, and when the visit began
  // (as clock_seconds counts; -1 until start-up has read the clock).
  long long shots_fired = 0;
  long long hits_scored = 0;
  long long points_gained = 0;
  long visit_started = -1;
  // What the visit's line adds to the words of its ending ("; ..." each), such as a
  // bulletin that kept its old contents.
  std::string visit_remarks;

  // Time, in seconds since the midnight that began the visit (see clock_seconds).
  long deadline = 0;
  long inactivity_deadline = 0;
  // Counts the sysop chats that have ended and keeps the inactivity deadline the last one
  // set, so a waiting loop with a deadline of its own can take that one over.
  long chats_ended = 0;
  long chat_inactivity_deadline = 0;
  std::string minutes_left_text;
  long last_announced_minutes = 0;
  long clock_last_read = -1;  // for noticing midnight
  long clock_day_offset = 0;

  // Output.
  std::string output_buffer;
  bool no_newline = false;
  long line_counter = 0;
  std::string pending_colour;
  int current_colour = 0;
  std::array<std::string, 21> colour_table;  // entries 1 to 20
  bool error_trap_flag = false;
  // Set once the time limit has been found exceeded: its own closing writes skip the time
  // checks, so the message is shown once.
  bool time_limit_exceeded = false;

  // Input.
  std::string input_result;
  int input_mode = 0;
  std::string type_ahead;

  // Constants, set during start-up.
  char line_feed = 0;
  char escape = 0;
  char clear_screen_character = 0;
  std::string solid_glyph;
  std::string medium_glyph;
  std::string light_glyph;
  std::string local_erase;
  std::string remote_erase;

  // Game.
  int callers_record = 0;
  int player_count = 0;
  bool fleet_ruined = false;
  bool fleet_just_placed = false;
  int score_record = 0;
  double score = 0;
  int selected_opponent = 0;
  int target_hit_count = 0;
  // The selected opponent's grid as last read from or stored in the player file: the
  // shots in `grid` beyond it are the caller's own, still to be stored.
  Grid target_grid_on_file;
  CursorPhase cursor_phase = CursorPhase::placement;
  Grid grid;
  int cursor_row = 1;
  int cursor_column = 1;
  int previous_cursor_screen_row = 0;
  int previous_cursor_screen_column = 0;
  bool abort_enabled = false;
  std::string display_name;
};

// The caller's name as the caller knows it: the whole name, or the player name.
inline const std::string& whole_name(const DoorState& door) {
  return door.caller_name.empty() ? door.player_name : door.caller_name;
}

}  // namespace korvane
