// Text and number helpers shared by the whole door.
#include "startup/text.h"

#include <cmath>
#include <cstdio>

namespace korvane {

// Reads blanks, an optional sign, digits and an optional fraction, and stops at the first other
// byte: " -3.5kg" gives -3.5, "12AB" gives 12, and empty or non-numeric text gives 0. No exponent
// is read.
double numeric_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i++] - '0') * scale;
      scale /= 10;
    }
  }
  return sign * value;
}

// Under the default rounding mode, std::nearbyint sends ties to the even neighbour: 2.5 gives 2
// and 3.5 gives 4.
long round_half_even(double value) { return static_cast<long>(std::nearbyint(value)); }

std::string stored_number_text(double value) {
  // Whole values under 1e15 in size, where the cast to long long is exact, print with no point
  // (42.0 gives "42"). Every other value gets seven significant digits (1/3 gives "0.3333333").
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string number_text(double value) {
  // Non-negative values get a blank where a minus sign would go: 5 gives " 5" and -5 gives "-5".
  return value < 0 ? stored_number_text(value) : " " + stored_number_text(value);
}

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string trim_right(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string trim_left(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return std::string(text.substr(start));
}

std::string trim(std::string_view text) { return trim_left(trim_right(text)); }

std::string left(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

std::string right(std::string_view text, std::size_t n) {
  return std::string(n >= text.size() ? text : text.substr(text.size() - n));
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string result = left(text, width);
  result.resize(width, ' ');
  return result;
}

std::string pad_left(std::string_view text, std::size_t width) {
  // The left part is kept, so pad_left("ABCDE", 3) gives "ABC". cut is never longer than width, so
  // the blank count cannot wrap.
  std::string cut = left(text, width);
  return std::string(width - cut.size(), ' ') + cut;
}

}  // namespace korvane
