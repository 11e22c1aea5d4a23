// Text and number helpers shared by the whole door: the numeric value of a text, the
// number text of a number, upper-casing, trimming and padding of byte strings.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Leading blanks skipped, then an optional sign, digits, an optional decimal point and
// fraction, read as far as they go; 0 when there is no number.
double numeric_value(std::string_view text);

// Rounds to the nearest whole number, halves to the even one.
long round_half_even(double value);

// Decimal text of a number: whole values without a decimal point, one leading blank when
// not negative ("  5" is never produced: 5 gives " 5", -3 gives "-3").
std::string number_text(double value);
// The same without the leading blank, as stored in files (5 gives "5").
std::string stored_number_text(double value);

// Text from outside (drop files, game files, configuration) made safe to show: every
// control byte (below 32, and 127) becomes '_', so a name can never act as a terminal
// command. Bytes above 127 stay: they are code-page-437 characters.
std::string printable_text(std::string_view text);

// Upper-cases the letters a to z only.
std::string upper_case(std::string_view text);
std::string trim_right(std::string_view text);  // trailing blanks removed
std::string trim_left(std::string_view text);   // leading blanks removed
std::string trim(std::string_view text);
// The first or last n characters (all of them when shorter).
std::string left(std::string_view text, std::size_t n);
std::string right(std::string_view text, std::size_t n);
// Blank-padded to width (cut to width when longer).
std::string pad_right(std::string_view text, std::size_t width);  // left-justified
std::string pad_left(std::string_view text, std::size_t width);   // right-justified

}  // namespace korvane
