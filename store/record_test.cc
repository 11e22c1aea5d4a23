/*
 * Checks that put_left and put_right place text inside a three-wide field at offset 3 of an
 * 11-byte record filled with '|', padding with blanks and cutting longer text to the field's
 * width. Any '|' that turns into another byte shows a write outside the field. It also checks that
 * field_text returns a field's bytes as stored, and blanks for a field that starts beyond the
 * buffer.
 */
#include "store/record.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

constexpr RecordField first{0, 3};
constexpr RecordField middle{3, 5};

TEST(RecordField, PutsTextJustifiedAndBlankPadded) {
  struct Case {
    bool right;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {true, "7", "|||  7|||||"},
      {false, "7", "|||7  |||||"},
      {true, "123", "|||123|||||"},
      {false, "", "|||   |||||"},
      // Longer text never reaches into the next field.
      {true, "12345", "|||123|||||"},
      {false, "12345", "|||123|||||"},
  };
  for (const Case& c : cases) {
    std::string record(11, '|');
    if (c.right)
      put_right(record, RecordField{3, 3}, c.text);
    else
      put_left(record, RecordField{3, 3}, c.text);
    EXPECT_EQ(record, c.expected) << (c.right ? "right " : "left ") << c.text;
  }
}

TEST(RecordField, ReadsFieldsAsStored) {
  std::string record = "  5BOB  xyz";
  EXPECT_EQ(field_text(record, first), "  5");
  EXPECT_EQ(field_text(record, middle), "BOB  ");
  // A field beyond a short buffer reads as blanks.
  EXPECT_EQ(field_text(record, RecordField{20, 4}), "    ");
}

}  // namespace
}  // namespace korvane
