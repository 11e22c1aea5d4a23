// Text and number helpers shared by the whole door.
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/door_error.h"

namespace korvane {

// Skips only ' ' (a tab stops the scan), takes one sign, then counts the digits before and after
// one '.'. For "  -3.5" the scan ends after "3.5", from_chars parses "3.5", and the sign gives
// -3.5.
double numeric_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is consumed here and applied at the end: from_chars is never handed it, and it does
  // not accept '+'.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto is_digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  std::size_t start = i;
  std::size_t digits = 0;
  for (; is_digit(i); ++i) ++digits;
  // The whole part is kept to decide later whether an out-of-range result was too large or too
  // small.
  const std::string_view whole = text.substr(start, i - start);
  if (i < text.size() && text[i] == '.')
    for (++i; is_digit(i); ++i) ++digits;
  // Input such as "-", "." or "abc" has no digit, so it returns 0 without parsing.
  if (digits == 0) return 0;
  // Parsed in one go so that "0.3" gives the double nearest to 0.3, not a sum of tenths.
  double value = 0;
  // The range ends where the scan stopped, so "1.2.3" parses "1.2" and "12abc" parses "12".
  auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  // Out of range is too large when the whole part is not zero, and too small otherwise.
  if (result.ec == std::errc::result_out_of_range)
    value = whole.find_first_not_of('0') != std::string_view::npos
                ? std::numeric_limits<double>::infinity()
                : 0;
  return negative ? -value : value;
}

// In the default rounding mode nearbyint rounds halves to even: 2.5 gives 2, 15.5 gives 16.
long round_half_even(double value) {
  double rounded = std::nearbyint(value);
  // A value outside the range of a whole number is an overflow, not undefined behaviour.
  constexpr double limit = -static_cast<double>(std::numeric_limits<long>::min());
  if (!(rounded >= -limit && rounded < limit)) throw DoorError(error_number::overflow);
  return static_cast<long>(rounded);
}

std::string stored_number_text(double value) {
  // Whole values below 1e15 print as integers, so 1234567890123 gets no exponent. -0.0 also passes
  // and prints "0".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[32];
  // Any other value gets seven significant digits with trailing zeros dropped: 2.5 gives "2.5".
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string number_text(double value) {
  // -0.0 is not below zero, so it is shown as " 0".
  return value < 0 ? stored_number_text(value) : " " + stored_number_text(value);
}

std::string printable_text(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
  return result;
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
  // Text no longer than n comes back whole, which keeps size() - n from wrapping.
  return std::string(n >= text.size() ? text : text.substr(text.size() - n));
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string result = left(text, width);
  result.resize(width, ' ');
  return result;
}

std::string pad_left(std::string_view text, std::size_t width) {
  std::string cut = left(text, width);
  // cut is never wider than width, so the subtraction cannot wrap.
  return std::string(width - cut.size(), ' ') + cut;
}

}  // namespace korvane
