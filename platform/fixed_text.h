// A text in a buffer of fixed size, filled without allocating, so that a signal handler or
// a console-event handler may build and read it; what does not fit is cut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace korvane {

template <std::size_t size>
struct FixedText {
  char text[size];
  std::size_t length = 0;

  void set(std::string_view part) {
    length = 0;
    add(part);
  }
  void add(std::string_view part) {
    const std::size_t taken = std::min(part.size(), size - length);
    std::memcpy(text + length, part.data(), taken);
    length += taken;
  }
  // Adds part with each control byte (below 32, and 127) as '_', as the door shows
  // outside text: a note may quote one (a TERM value, a caller's name).
  void add_printable(std::string_view part) {
    const std::size_t start = length;
    add(part);
    for (std::size_t i = start; i < length; ++i)
      if (static_cast<unsigned char>(text[i]) < 32 || text[i] == 127) text[i] = '_';
  }
  void add_number(int number) {
    char digits[12];
    std::size_t count = 0;
    unsigned magnitude = static_cast<unsigned>(number);
    if (number < 0) magnitude = 0u - magnitude;
    do digits[count++] = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    if (number < 0) add("-");
    while (count > 0) add(std::string_view(&digits[--count], 1));
  }
  std::string_view view() const { return {text, length}; }
};

}  // namespace korvane
