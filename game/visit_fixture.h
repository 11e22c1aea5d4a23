// Test support: one visit of the game on the simulated machine, with the door state set
// up as start-up leaves it in local mode, files in a fresh temporary folder, and helpers
// to build and read the player and score files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/door_constants.h"
#include "core/door_state.h"
#include "game/game_flow.h"
#include "game/grid_display.h"
#include "platform/cp437.h"
#include "platform/sim_platform.h"
#include "terminal/door_terminal.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane::testing {

inline constexpr int allowance = 10;
// What play() returns when the script ran out and the door sat waiting for a key: the
// screen is left as the door drew it.
inline constexpr int stalled = -1;
inline constexpr const char* today = "031594";  // the simulated date 03-15-1994

// A 225-digit grid string from rows of digits (missing rows and cells are water).
inline std::string grid_string(const std::vector<std::string>& rows) {
  std::string grid;
  for (int row = 0; row < 15; ++row) {
    std::string line = row < static_cast<int>(rows.size()) ? rows[row] : "";
    line.resize(15, '0');
    grid += line;
  }
  return grid;
}

// A 255-byte player record.
inline std::string player_record(const std::string& count, const std::string& name,
                                 const std::string& grid, const std::string& day_key,
                                 int shots) {
  std::string record = count;
  record.resize(3, ' ');
  std::string name_field = name;
  name_field.resize(20, ' ');
  record += name_field + grid + day_key + static_cast<char>(65 + shots);
  return record;
}

// A 36-byte score record: all fields right-justified.
inline std::string score_record(int count, const std::string& name, long score) {
  auto right = [](const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
  };
  return right(std::to_string(count), 3) + right(name, 20) + right(std::to_string(score), 13);
}

class Visit {
 public:
  explicit Visit(const std::string& player_name) {
    folder_ = scratch_.path();
    write_file("LOCAL", "Test Operator\r\nThe Harbour BBS\r\n1\r\n.\r\nNO\r\n.\r\nPLAIN.BLT\r\n"
                        "ANSI.BLT\r\n" + std::to_string(allowance) + "\r\nunused\r\n");
    sim = std::make_unique<SimPlatform>(folder_);
    door = std::make_unique<DoorState>(*sim);
    door_terminal = std::make_unique<DoorTerminal>(*door);
    door->facts.command_tail = "LOCAL";
    door->facts.local_mode = true;
    door->facts.rate_text = "Local";
    door->facts.player_name = player_name;
    door->facts.drop_lines[drop_line::minutes] = "999";
    door->facts.drop_lines[drop_line::graphics] = "COLOR";
    door->facts.drop_lines[drop_line::screen_length] = "24";
    set_door_constants((*door).screen);
    door->facts.day_key = today;
    door->clock.deadline = sim->time() + 999 * 60 - 60;
    // A minute without scripted keys stops the visit before any five-minute limit.
    sim->set_stall_limit(60);
  }
  ~Visit() {
    door_terminal.reset();
    door.reset();
    sim.reset();
  }

  // Runs the game with the scripted keys; the exit status of the visit.
  int play(const std::string& keys) {
    sim->type(keys);
    try {
      enter_game(*door);
    } catch (const ProcessEnded& ended) {
      return ended.status;
    } catch (const SimulationStalled&) {
      return stalled;
    }
  }

  void write_file(const std::string& name, const std::string& bytes) {
    write_whole_file(folder_ + "/" + name, bytes);
  }
  std::string read_file(const std::string& name) const {
    return read_whole_file(folder_ + "/" + name);
  }
  const std::string& folder() const { return folder_; }
  bool file_exists(const std::string& name) const {
    return std::filesystem::exists(folder_ + "/" + name);
  }

  void write_players(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    write_file("KORVANE.PLR", bytes);
  }
  void write_scores(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    write_file("KORVANE.SCR", bytes);
  }
  // Record n (from 1) of a fixed-length record file; empty past its end.
  std::string record(const std::string& name, int length, int n) const {
    std::string bytes = read_file(name);
    std::size_t offset = static_cast<std::size_t>(length) * (n - 1);
    return offset < bytes.size() ? bytes.substr(offset, length) : "";
  }
  std::string player(int n) const { return record("KORVANE.PLR", 255, n); }
  std::string score(int n) const { return record("KORVANE.SCR", 36, n); }
  static std::string grid_of(const std::string& player_record) { return player_record.substr(23, 225); }
  static char shots_letter_of(const std::string& player_record) { return player_record[254]; }

  const ConsoleModel& screen() const { return sim->console(); }
  std::string row(int n) const { return sim->console().row_utf8(Row{n}); }
  // Columns first..first+width-1 of a screen row, as UTF-8.
  std::string text_at(int row, int first, int width) const {
    std::string bytes = sim->console().row_text(Row{row}).substr(first - 1, width);
    return cp437_to_utf8(bytes);
  }
  // The glyph and console foreground of grid cell (r, k) on screen.
  std::string cell_text(int r, int k) const { return text_at(screen_row_of(r), screen_column_of(k), 3); }
  int cell_foreground(int r, int k) const {
    return sim->console().cell(Row{screen_row_of(r)}, Column{screen_column_of(k)}).foreground;
  }
  // Grid cells drawn as the cursor (a yellow block).
  std::vector<std::pair<int, int>> cursor_cells() const {
    std::vector<std::pair<int, int>> found;
    for (int r = 1; r <= 15; ++r)
      for (int k = 1; k <= 15; ++k)
        if (cell_text(r, k) == "███" && cell_foreground(r, k) == 14) found.emplace_back(r, k);
    return found;
  }

  std::unique_ptr<SimPlatform> sim;
  std::unique_ptr<DoorState> door;
  std::unique_ptr<DoorTerminal> door_terminal;
  // The caller's terminal over the visit's door state, for calling a step on its own.
  CallerTerminal& terminal() { return door_terminal->terminal(); }

 private:
  ScratchDirectory scratch_;
  std::string folder_;
};

// Keys that move the cursor from one cell to another without wrapping.
inline std::string moves(int from_row, int from_column, int to_row, int to_column) {
  std::string keys;
  for (int r = from_row; r < to_row; ++r) keys += '2';
  for (int r = from_row; r > to_row; --r) keys += '8';
  for (int k = from_column; k < to_column; ++k) keys += '6';
  for (int k = from_column; k > to_column; --k) keys += '4';
  return keys;
}

// A fleet placed from the cursor's start at row 1, column 1: carrier on row 1 from
// column 1, then each ship one row lower, all extending right. Ends on (5, 7).
inline std::string simple_fleet_keys() {
  return "56" + moves(1, 5, 2, 5) + "54" + moves(2, 2, 3, 2) + "56" + moves(3, 4, 4, 4) + "56" +
         moves(4, 6, 5, 6) + "56";
}
inline std::string simple_fleet_grid() {
  return grid_string({"11111", "01111", "0111", "0001110", "0000011"});
}

}  // namespace korvane::testing
