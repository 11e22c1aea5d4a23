// Fixed-width record fields.
#include "store/record.h"

#include "core/text.h"
#include "platform/door_error.h"

namespace korvane {

namespace {

// The text passed in is already padded or cut to the field's width, so replace never changes the
// record's length. A field whose end lies past the buffer is refused rather than growing the
// record.
void replace_field(std::string& record, RecordField field, const std::string& text) {
  if (field.offset + field.width > record.size())
    throw DoorError(error_number::bad_record_length);
  record.replace(field.offset, field.width, text);
}

}  // namespace

std::string field_text(std::string_view record, RecordField field) {
  // A field at or past the end reads as width blanks; a field only partly inside is padded out by
  // pad_right.
  if (field.offset >= record.size()) return std::string(field.width, ' ');
  return pad_right(record.substr(field.offset, field.width), field.width);
}

void put_left(std::string& record, RecordField field, std::string_view text) {
  replace_field(record, field, pad_right(text, field.width));
}

void put_right(std::string& record, RecordField field, std::string_view text) {
  replace_field(record, field, pad_left(text, field.width));
}

// The count is printed as given, even above most_counted_records, e.g. 412 gives "412 of 999
// records".
std::string records_in_use_text(long count) {
  return std::to_string(count) + " of " + std::to_string(most_counted_records) + " records";
}

}  // namespace korvane
