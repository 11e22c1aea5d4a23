// Number and text helpers: tables of inputs and the results the door relies on.
#include "core/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/door_error.h"

namespace korvane {
namespace {

// "\t5" and "- 5" give 0, because only blanks are skipped and the sign must touch a digit. 400
// nines are too large and give infinity; a long run of zeros before the 1 is too small and gives
// 0.
TEST(NumericValue, ReadsTheLeadingNumberAsFarAsItGoes) {
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"12", 12},        {"  12", 12},     {"007", 7},         {"-3", -3},
      {"+4", 4},         {"  -3.5", -3.5}, {"0.3", 0.3},       {"2.675", 2.675},
      {".5", 0.5},       {"-.25", -0.25},  {"12abc", 12},      {"3 4", 3},
      {"1.2.3", 1.2},    {"15.", 15},      {"abc", 0},         {"", 0},
      {"   ", 0},        {"-", 0},         {"- 5", 0},         {"\t5", 0},
      {"20 SHOTS", 20},  {"99999999999", 99999999999.0},
      {std::string(400, '9'), std::numeric_limits<double>::infinity()},
      // Too small for a double is zero, not too large.
      {"0." + std::string(400, '0') + "1", 0}, {"-." + std::string(400, '0') + "5", 0},
  };
  // Doubles are compared exactly: "0.3" must give the same double as the literal 0.3.
  for (const Case& c : cases) EXPECT_EQ(numeric_value(c.text), c.expected) << '"' << c.text << '"';
}

// The last case is 22 - 4.5 = 17.5, a half that rounds to the even 18.
TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    double value;
    long expected;
  } cases[] = {
      {0.5, 0},  {1.5, 2},   {2.5, 2},   {15.5, 16}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4, 2},  {2.6, 3},   {-2.6, -3}, {0, 0},     {7, 7},    {22.0 - 9 / 2.0, 18},
  };
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
}

// NaN compares false with both bounds, so it takes the same overflow path as 1e300 and infinity.
TEST(RoundHalfEven, ValueBeyondAWholeNumberIsAnOverflow) {
  for (double value : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    try {
      round_half_even(value);
      ADD_FAILURE() << value << " did not fail";
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, error_number::overflow) << value;
    }
  }
}

// -0.0 is shown with the leading blank because it is not below zero, and 1234567890123 is under
// 1e15, so it stays a whole number.
TEST(NumberText, LeadingBlankUnlessNegativeAndNoneWhenStored) {
  struct Case {
    double value;
    std::string shown;
    std::string stored;
  } cases[] = {
      {5, " 5", "5"},
      {0, " 0", "0"},
      {-0.0, " 0", "0"},
      {-3, "-3", "-3"},
      {120, " 120", "120"},
      {1234567890123.0, " 1234567890123", "1234567890123"},
      {2.5, " 2.5", "2.5"},
      {-0.25, "-0.25", "-0.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.value), c.shown) << c.value;
    EXPECT_EQ(stored_number_text(c.value), c.stored) << c.value;
  }
}

TEST(TextHelpers, UpperCaseChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(upper_case("sysop Bob-1 z{"), "SYSOP BOB-1 Z{");
  EXPECT_EQ(upper_case("caf\x82"), "CAF\x82");  // CP437 letters above 127 stay as they are
}

TEST(TextHelpers, PrintableTextReplacesEveryControlByteAndKeepsTheRest) {
  EXPECT_EQ(printable_text("\x1b[2J\x1b]0;X\a"), "_[2J_]0;X_");
  // The explicit length 5 keeps the embedded NUL; built from a plain C string, the text would end
  // at '\0'.
  EXPECT_EQ(printable_text(std::string("A\0B\x7f\x1f", 5)), "A_B__");
  EXPECT_EQ(printable_text("K\xff\x80\xdb ~"), "K\xff\x80\xdb ~");  // code page 437 stays
}

// A tab is not a blank, so "\tx\t" comes back unchanged from all three trims.
TEST(TextHelpers, TrimsRemoveBlanksOnly) {
  struct Case {
    std::string text, right, left, both;
  } cases[] = {
      {"  a b  ", "  a b", "a b  ", "a b"},
      {"abc", "abc", "abc", "abc"},
      {"    ", "", "", ""},
      {"", "", "", ""},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_right(c.text), c.right) << '"' << c.text << '"';
    EXPECT_EQ(trim_left(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(trim(c.text), c.both) << '"' << c.text << '"';
  }
}

TEST(TextHelpers, LeftAndRightTakeAtMostTheWholeText) {
  EXPECT_EQ(left("abc", 2), "ab");
  EXPECT_EQ(left("abc", 5), "abc");
  EXPECT_EQ(right("abc", 2), "bc");
  EXPECT_EQ(right("abc", 5), "abc");
  EXPECT_EQ(right("abc", 0), "");
}

// A text that is too long is cut to its first width characters by both pads, so "ABCDEF" in 3
// gives "ABC" right-justified too.
TEST(TextHelpers, PadsFillWithBlanksAndCutLongerTexts) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string right_padded;  // pad_right: left-justified
    std::string left_padded;   // pad_left: right-justified
  } cases[] = {
      {"BOB", 6, "BOB   ", "   BOB"},
      {"3", 3, "3  ", "  3"},
      {"", 2, "  ", "  "},
      {"ABC", 3, "ABC", "ABC"},
      {"ABCDEF", 3, "ABC", "ABC"},
      {"ABC", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pad_right(c.text, c.width), c.right_padded) << c.text << " in " << c.width;
    EXPECT_EQ(pad_left(c.text, c.width), c.left_padded) << c.text << " in " << c.width;
  }
}

}  // namespace
}  // namespace korvane
