// Mirrors the console model onto the sysop's terminal with ncursesw: each code-page-437
// cell in the nearest terminal colours, and the cursor. A cell shows its Unicode glyph in
// a UTF-8 locale; otherwise line drawing goes through ncurses' alternate character set
// and other glyphs become ASCII look-alikes. A terminal one row short of the console
// shows the 24 rows that matter (shown_rows); a smaller one shows a notice of the size it
// needs instead. Without a terminal that can place the cursor the renderer stays inactive
// and the screen lives in the model only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console_model.h"

namespace korvane {

// How one cell's colours are shown on a terminal with `colours` colours.
struct CellStyle {
  short pair = 0;         // colour pair number (0 when the terminal has no colours)
  short foreground = 0;   // the pair's terminal colours (ANSI numbering)
  short background = 0;
  bool bold = false;      // bright foreground on an 8-colour terminal
  bool blink = false;
  bool reverse = false;   // a coloured background on a terminal without colours
};
CellStyle cell_style(const ConsoleModel::Cell& cell, int colours, int colour_pairs);

// The fewest terminal rows that show the console: the caller's 24-row picture, or the
// caller's 23 rows and the first row of the sysop's status lines.
constexpr int smallest_console_rows = ConsoleModel::rows - 1;

// The console rows a terminal of terminal_rows shows, from row first on: all of them on
// a terminal tall enough, the 24 that matter now on one a row short, none on a smaller one.
struct ShownRows {
  int first = 1;
  int count = 0;
};
ShownRows shown_rows(const ConsoleModel& console, int terminal_rows);

// The notice shown instead of the console on a terminal of columns x rows, smaller than
// the console: its lines, each at most columns wide, at most rows of them.
std::vector<std::string> size_notice(int columns, int rows);

// What TerminalRenderer::start found.
enum class TerminalStart {
  started,
  no_terminal,           // input or output is no terminal
  no_cursor_addressing,  // the terminal's description has no cursor addressing (TERM=dumb)
};

class TerminalRenderer {
 public:
  TerminalRenderer() = default;
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  // Takes over the terminal when input and output are terminals that can place the cursor;
  // otherwise leaves it untouched.
  TerminalStart start(std::FILE* input, std::FILE* output);
  bool active() const { return active_; }
  // The terminal's descriptors (the sysop's keyboard and screen), -1 when inactive.
  int input_descriptor() const;
  int output_descriptor() const;

  // Draws the model when it changed since the last sync, or after invalidate().
  void sync(const ConsoleModel& console);
  // The next sync repaints the whole terminal (after a resize, or when it was handed back).
  void invalidate() {
    drawn_generation_ = ~std::uint64_t{0};
    repaint_ = true;
  }

  // Hands the terminal back in its normal mode (for the command shell) and takes it again.
  void suspend();
  void resume();

  // Gives the terminal back for good.
  void stop();

 private:
  void draw_console(const ConsoleModel& console, ShownRows shown);
  void leave_below(int picture_rows);

  bool active_ = false;
  bool suspended_ = false;
  bool repaint_ = true;
  bool unicode_glyphs_ = true;  // the locale is UTF-8
  // The cells as last put on the screen, so that a drawing touches only those that
  // changed (a key at the grid changes a handful of the 2,000); empty after an erase.
  std::vector<ConsoleModel::Cell> drawn_cells_;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
  int picture_rows_ = 0;  // the terminal rows the last drawing took, from the top
};

}  // namespace korvane
