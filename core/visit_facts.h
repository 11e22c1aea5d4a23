// The visit's facts: who calls, on what line, from which BBS, with which configuration.
// Start-up fills them; after it the rest of the door only reads them, but for the player
// name, which becomes the name the caller's record is stored under.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/caller_charset.h"
#include "platform/line_source.h"

namespace korvane {

// The drop lines the door reads, by slot number; the drop-file readers fill them.
namespace drop_line {
constexpr std::size_t user_name = 1, callers_rate = 2, minutes = 5, graphics = 6,
                      screen_length = 23, data_bits = 27, port_field = 28, port_name = 29;
}

struct VisitFacts {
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

  // The day of the visit, "MMDDYY".
  std::string day_key;
  // The name whose "~" key grants 50 shots, as the command line's settings give it.
  std::string bonus_name;
};

// The caller's name as the caller knows it: the whole name, or the player name.
inline const std::string& whole_name(const VisitFacts& facts) {
  return facts.caller_name.empty() ? facts.player_name : facts.caller_name;
}

}  // namespace korvane
