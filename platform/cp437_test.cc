#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Cp437, GlyphsOfControlPicturesBoxDrawingAndShades) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},     {1, U'☺'},   {24, U'↑'},   {25, U'↓'},    {27, U'←'},
      {31, U'▼'},    {65, U'A'},  {127, U'⌂'},  {128, U'Ç'},   {171, U'½'},
      {174, U'«'},   {175, U'»'}, {176, U'░'},  {177, U'▒'},   {178, U'▓'},
      {179, U'│'},   {186, U'║'}, {187, U'╗'},  {196, U'─'},   {201, U'╔'},
      {205, U'═'},   {219, U'█'}, {223, U'▀'},  {224, U'α'},   {225, U'ß'},
      {240, U'≡'},   {254, U'■'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437, EveryByteFrom1To255SurvivesTheRoundTrip) {
  for (int b = 1; b <= 255; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = cp437_to_utf8(byte);
    if (b >= 32 && b <= 126) {
      EXPECT_EQ(utf8, byte);
    }
    EXPECT_EQ(cp437(utf8), byte) << "byte " << b;
  }
}

TEST(Cp437, BoxDrawingSourceTextBecomesSingleBytes) {
  EXPECT_EQ(cp437("╔══╗"), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(cp437("███▒▒▒░░░"), "\xDB\xDB\xDB\xB1\xB1\xB1\xB0\xB0\xB0");
  EXPECT_EQ(cp437("« Hi »"), "\xAE Hi \xAF");
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB"), "╔═╗");
}

TEST(Cp437, ControlCharactersStayBytesAndUnknownTextBecomesQuestionMarks) {
  EXPECT_EQ(cp437("\x1b[0m\r\n"), "\x1b[0m\r\n");
  EXPECT_EQ(cp437("€x"), "?x");
  EXPECT_EQ(cp437("a\xFF" "b"), "a?b");     // not UTF-8 at all
  EXPECT_EQ(cp437("a\xE2\x95"), "a?");      // cut-off sequence
  EXPECT_EQ(cp437("β"), "\xE1");            // the usual look-alike of ß
}

}  // namespace
}  // namespace korvane
