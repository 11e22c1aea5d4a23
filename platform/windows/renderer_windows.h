// Mirrors the console model onto the Windows console: each code-page-437 cell as its
// Unicode glyph in its DOS colours, in a screen buffer of the door's own, so that the
// sysop's screen comes back as it was at every way out. Only the cells that changed are
// written. Without a console (a door started detached) the renderer stays inactive and
// the screen lives in the model only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/console_model.h"

namespace korvane {

// A cell's colours as a console attribute: the console's colour bits are the PC's
// (blue 1, green 2, red 4, bright 8; the background four bits up). The console does not
// blink: a blinking cell shows steady.
WORD console_attribute(const ConsoleModel::Cell& cell);
// A cell's glyph as the console shows it.
wchar_t console_glyph(std::uint8_t byte);

// Whether the process has a console to show the door's screen on, looked at without
// taking it over.
bool console_attached();

class ConsoleRenderer {
 public:
  ConsoleRenderer() = default;
  ~ConsoleRenderer();
  ConsoleRenderer(const ConsoleRenderer&) = delete;
  ConsoleRenderer& operator=(const ConsoleRenderer&) = delete;

  // Takes over the console the process is attached to, if any: its keyboard without line
  // editing or echo, and a screen buffer of the door's own.
  bool start();
  bool active() const { return active_; }
  // The console's input, to read keys from and to wait on; nullptr when inactive.
  HANDLE input() const { return active_ ? input_ : nullptr; }

  // Draws the cells that changed since the last sync, and the cursor.
  void sync(const ConsoleModel& console);

  // Gives the console back as it was (for the command shell) and takes it again.
  void suspend();
  void resume();

  // Gives the console back for good.
  void stop();

 private:
  void take_console();

  bool active_ = false;
  bool suspended_ = false;
  HANDLE input_ = nullptr;
  HANDLE sysop_output_ = nullptr;  // the screen buffer that was active before
  HANDLE screen_ = nullptr;        // the door's own screen buffer
  // The cells as last written, so a drawing touches only those that changed.
  std::vector<ConsoleModel::Cell> drawn_cells_;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
  COORD drawn_cursor_{-1, -1};
  int drawn_cursor_visible_ = -1;
};

}  // namespace korvane
