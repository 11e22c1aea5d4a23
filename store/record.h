// Fixed-width text fields inside a record buffer, placed left- or right-justified.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

struct RecordField {
  std::size_t offset;
  std::size_t width;
};

// Record 1 of both game files begins with the count of records in use, three digits.
inline constexpr RecordField record_count_field{0, 3};
// So a game file holds at most this many records; a new player's visit then fails.
inline constexpr long most_counted_records = 999;
// From this many records on, the sysop's tools warn that the file is nearly full.
inline constexpr long nearly_full_records = 900;

// How full a game file is: "412 of 999 records".
std::string records_in_use_text(long count);

// The field's bytes as stored (blanks included).
std::string field_text(std::string_view record, RecordField field);
// Puts text at the field's left (put_left) or right (put_right) end and fills the rest
// with blanks. Text longer than the field keeps its first `width` characters, so no
// write ever reaches into the next field.
void put_left(std::string& record, RecordField field, std::string_view text);
void put_right(std::string& record, RecordField field, std::string_view text);

}  // namespace korvane
