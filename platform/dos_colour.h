// The sixteen colours of the DOS console by their numbers, and the console's text colour.
#pragma once

#include <cstdint>

namespace korvane {

enum class DosColour : std::uint8_t {
  black,
  blue,
  green,
  cyan,
  red,
  magenta,
  brown,
  light_grey,
  dark_grey,
  light_blue,
  light_green,
  light_cyan,
  light_red,
  light_magenta,
  yellow,
  bright_white,
};

// A foreground, steady or blinking, on a background.
struct ConsoleColour {
  DosColour foreground;
  DosColour background;
  bool blinking = false;

  // The colours as a console cell holds them: the foreground 0-15, +16 when it blinks.
  constexpr std::uint8_t cell_foreground() const {
    return static_cast<std::uint8_t>(static_cast<int>(foreground) + (blinking ? 16 : 0));
  }
  constexpr std::uint8_t cell_background() const { return static_cast<std::uint8_t>(background); }
};

}  // namespace korvane
