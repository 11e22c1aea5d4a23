/*
 * Checks decode_terminal_key from both sides of ncurses' get_wch result: characters (status OK)
 * must come out as one code-page-437 byte with no scan code, and key codes (status KEY_CODE_YES)
 * as NUL plus a DOS scan code with the shift state and function-key flag of the decoder's table. A
 * third test feeds decoded presses into HotKeys, showing that the shift states and scan codes the
 * decoder picks are the ones the hot-key bindings expect.
 */
#include "platform/linux/keyboard_linux.h"

// The same two settings as the decoder's own file, so the KEY_ constants and wide-character calls
// seen here match the ones it was built with.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// The text of an extended key press: NUL, then the scan code, as the decoder builds it.
std::string extended(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

TEST(TerminalKeyboard, CharactersBecomeCodePage437) {
  struct Case {
    wint_t key;
    std::string text;
  };
  // Both 127 and 8 must give Backspace. Key 0 expects a one-character NUL string, which is not the
  // same as an empty string.
  const Case cases[] = {
      {'a', "a"},   {'5', "5"},          {27, "\x1b"},    {13, "\r"},
      {127, "\b"},  {8, "\b"},           {L'é', "\x82"},  {L'█', "\xDB"},
      {L'½', "\xAB"}, {0, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    const auto press = decode_terminal_key(OK, c.key);
    ASSERT_TRUE(press) << c.key;
    EXPECT_EQ(press->text, c.text) << c.key;
    EXPECT_EQ(press->scan_code, 0) << c.key;
    EXPECT_FALSE(press->function_key) << c.key;
  }
  // A character outside code page 437, or any status other than OK or KEY_CODE_YES, gives no press
  // at all.
  EXPECT_FALSE(decode_terminal_key(OK, L'€'));  // no code-page-437 form
  EXPECT_FALSE(decode_terminal_key(ERR, 'a'));
}

TEST(TerminalKeyboard, KeyCodesBecomeDosKeys) {
  struct Case {
    int code;
    std::uint8_t shift_state, scan_code;
    bool function_key;
  };
  // Shift state 128 marks the cursor-block keys and 8 marks Alt. KEY_MAX + 1 is the code the
  // decoder gives to the ESC d and ESC D sequences.
  const Case cases[] = {
      {KEY_UP, 128, 72, false},     {KEY_DOWN, 128, 80, false},
      {KEY_LEFT, 128, 75, false},   {KEY_RIGHT, 128, 77, false},
      {KEY_HOME, 128, 71, false},   {KEY_END, 128, 79, false},
      {KEY_PPAGE, 128, 73, false},  {KEY_NPAGE, 128, 81, false},
      {KEY_IC, 128, 82, false},     {KEY_DC, 128, 83, false},
      {KEY_F(1), 0, 59, true},      {KEY_F(2), 0, 60, true},
      {KEY_F(7), 0, 65, true},      {KEY_F(8), 0, 66, true},
      {KEY_F(10), 0, 68, true},     {KEY_MAX + 1, 8, 32, false},  // Alt+D
  };
  for (const auto& c : cases) {
    const auto press = decode_terminal_key(KEY_CODE_YES, static_cast<wint_t>(c.code));
    ASSERT_TRUE(press) << c.code;
    EXPECT_EQ(press->text, extended(c.scan_code)) << c.code;
    EXPECT_EQ(press->shift_state, c.shift_state) << c.code;
    EXPECT_EQ(press->scan_code, c.scan_code) << c.code;
    EXPECT_EQ(press->function_key, c.function_key) << c.code;
  }
  // Enter and Backspace are missing from the extended table, so they fall through to the character
  // table and come out as plain characters. F11 and mouse events are in neither table, so they
  // give nothing.
  EXPECT_EQ(decode_terminal_key(KEY_CODE_YES, KEY_ENTER)->text, "\r");
  EXPECT_EQ(decode_terminal_key(KEY_CODE_YES, KEY_BACKSPACE)->text, "\b");
  EXPECT_FALSE(decode_terminal_key(KEY_CODE_YES, KEY_F(11)));
  EXPECT_FALSE(decode_terminal_key(KEY_CODE_YES, KEY_MOUSE));
}

// The decoded presses meet the door's hot-key table as the sysop expects.
TEST(TerminalKeyboard, DecodedKeysTriggerTheHotKeys) {
  HotKeys hot_keys;
  int added = 0, dropped = 0, returned = 0;
  // Each binding is armed below. The test then expects capture to take all three presses and to
  // hold back their actions until dispatch.
  hot_keys.bind(HotKeys::combination(128, scan::up), [&] { ++added; });
  hot_keys.bind(HotKeys::combination(8, scan::alt_d), [&] { ++dropped; });
  hot_keys.bind(HotKeys::function(scan::f10), [&] { ++returned; });
  for (auto t : {HotKeys::combination(128, scan::up), HotKeys::combination(8, scan::alt_d),
                 HotKeys::function(scan::f10)})
    hot_keys.arm(t, true);
  hot_keys.set_soft_key(scan::f8, "\x1b");

  for (int code : {KEY_UP, KEY_MAX + 1, KEY_F(10)}) {
    auto press = decode_terminal_key(KEY_CODE_YES, static_cast<wint_t>(code));
    EXPECT_TRUE(hot_keys.capture(*press)) << code;
  }
  // F8 has no binding, only a soft-key text. Capture lets the press through but replaces its text
  // with that soft-key text.
  auto f8 = decode_terminal_key(KEY_CODE_YES, KEY_F(8));
  EXPECT_FALSE(hot_keys.capture(*f8));
  EXPECT_EQ(f8->text, "\x1b");
  auto down = decode_terminal_key(KEY_CODE_YES, KEY_DOWN);
  EXPECT_FALSE(hot_keys.capture(*down));  // bound to nothing here

  // Only dispatch runs the actions. Each counter goes up exactly once, so capture queued each
  // action once and ran none of them.
  hot_keys.dispatch();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(returned, 1);
}

}  // namespace
}  // namespace korvane
