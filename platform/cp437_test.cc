/*
 * Tests the code-page-437 conversions. The byte-to-glyph and byte-to-ASCII tables are checked at
 * sample bytes, and every byte from 1 to 255 is sent through UTF-8 and back. UTF-8 source text
 * with box drawing, control characters, unknown characters and broken sequences is converted to
 * bytes.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Cp437, GlyphsOfControlPicturesBoxDrawingAndShades) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  // Byte 0 shows as a space and byte 255 as a no-break space, so both ends of the table are
  // covered.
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

// The table has a character per byte: one slipped out of place shifts the neighbours of
// these, so both ends of every row are among them.
TEST(Cp437, AsciiLookAlikesOfEveryGlyph) {
  struct Case {
    std::uint8_t byte;
    char ascii;
  };
  const Case cases[] = {
      {0, ' '},    {1, 'o'},   {16, '>'},  {17, '<'},  {24, '^'},  {25, 'v'},  {26, '>'},
      {27, '<'},   {31, 'v'},  {65, 'A'},  {126, '~'}, {127, '^'}, {128, 'C'}, {130, 'e'},
      {143, 'A'},  {144, 'E'}, {159, 'f'}, {160, 'a'}, {174, '<'}, {175, '>'}, {176, '.'},
      {177, ':'},  {178, '%'}, {179, '|'}, {186, '|'}, {191, '+'}, {192, '+'}, {196, '-'},
      {205, '='},  {207, '+'}, {208, '+'}, {217, '+'}, {218, '+'}, {219, '#'}, {223, '"'},
      {224, 'a'},  {225, 'B'}, {232, 'F'}, {239, 'n'}, {240, '='}, {254, '#'}, {255, ' '},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp437_to_ascii(c.byte), c.ascii) << "byte " << int(c.byte);
  // Every byte, not just the samples, must give printable ASCII from 32 to 126.
  for (int b = 0; b <= 255; ++b) {
    const char ascii = cp437_to_ascii(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "byte " << b;
  }
}

TEST(Cp437, EveryByteFrom1To255SurvivesTheRoundTrip) {
  // Byte 0 is left out because its glyph is a space, which converts back to byte 32, not 0.
  for (int b = 1; b <= 255; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = cp437_to_utf8(byte);
    // Only printable ASCII is expected unchanged, since the other bytes become multi-byte UTF-8
    // glyphs such as ☺ or ⌂.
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
  // Escape, CR and LF are below 128, so they stay their own bytes and an ANSI sequence passes
  // through whole.
  EXPECT_EQ(cp437("\x1b[0m\r\n"), "\x1b[0m\r\n");
  EXPECT_EQ(cp437("€x"), "?x");
  EXPECT_EQ(cp437("a\xFF" "b"), "a?b");     // not UTF-8 at all
  // The two leftover bytes give a single '?', not one for each byte.
  EXPECT_EQ(cp437("a\xE2\x95"), "a?");      // cut-off sequence
  EXPECT_EQ(cp437("β"), "\xE1");            // the usual look-alike of ß
}

}  // namespace
}  // namespace korvane
