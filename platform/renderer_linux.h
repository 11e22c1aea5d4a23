// Mirrors the console model onto the sysop's terminal with ncursesw: each code-page-437
// cell as its Unicode glyph in the nearest terminal colours, and the cursor. Without a
// terminal to draw on the renderer stays inactive and the screen lives in the model only.
#pragma once

#include <cstdint>
#include <cstdio>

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

class TerminalRenderer {
 public:
  TerminalRenderer() = default;
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  // Takes over the terminal when input and output are terminals; returns whether it did.
  bool start(std::FILE* input, std::FILE* output);
  bool active() const { return active_; }
  // The terminal's descriptors (the sysop's keyboard and screen), -1 when inactive.
  int input_descriptor() const;
  int output_descriptor() const;

  // Draws the model when it changed since the last sync (or after invalidate()).
  void sync(const ConsoleModel& console);
  void invalidate() { drawn_generation_ = ~std::uint64_t{0}; }

  // Hands the terminal back in its normal mode (for the command shell) and takes it again.
  void suspend();
  void resume();

  // Gives the terminal back for good.
  void stop();

 private:
  bool active_ = false;
  bool suspended_ = false;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
};

}  // namespace korvane
