/*
 * Checks decode_console_key against hand-built key records. Typed characters should come out as
 * one code-page-437 byte with no scan code. Cursor-block, keypad, function and Alt+letter keys
 * should come out as NUL plus a DOS scan code, with the shift state the decoder composes.
 * Releases, lone modifiers and keys with no DOS form should give nothing. key_record builds each
 * record and extended spells the expected two-byte text.
 */
#include "platform/windows/keyboard_windows.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Every field but the given ones is zeroed; the repeat count is 1 because decoding ignores it and
// leaves repeats to the caller.
KEY_EVENT_RECORD key_record(WORD virtual_key, wchar_t character, DWORD state = 0,
                            bool down = true) {
  KEY_EVENT_RECORD key{};
  key.bKeyDown = down ? TRUE : FALSE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = virtual_key;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return key;
}

// The braced list keeps the leading NUL, which a string literal would end at; it matches the text
// that extended_press builds.
std::string extended(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

TEST(ConsoleKeyboard, CharactersBecomeCodePage437) {
  struct Case {
    WORD virtual_key;
    wchar_t character;
    DWORD state;
    std::string text;
  };
  // An empty text means no press is expected. Character 127 reaches the decoder's own Backspace
  // mapping, not the code-page lookup. The AltGr cases hold Ctrl and Alt together, so alt_only is
  // false, the letter table is skipped and the character goes through cp437_byte_of.
  const Case cases[] = {
      {'A', L'a', 0, "a"},
      {'5', L'5', 0, "5"},
      {VK_NUMPAD8, L'8', NUMLOCK_ON, "8"},  // keypad digits with Num Lock on
      {VK_ESCAPE, 27, 0, "\x1b"},
      {VK_RETURN, 13, 0, "\r"},
      {VK_RETURN, 13, ENHANCED_KEY, "\r"},  // the keypad's Enter
      {VK_BACK, 8, 0, "\b"},
      {VK_BACK, 127, LEFT_CTRL_PRESSED, "\b"},
      {'S', 19, LEFT_CTRL_PRESSED, "\x13"},
      {0, L'é', 0, "\x82"},
      {0, L'█', 0, "\xDB"},
      {'E', L'€', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, ""},  // AltGr: no code-page-437 form
      {'Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, "@"},  // AltGr types characters
  };
  for (const auto& c : cases) {
    const auto press = decode_console_key(key_record(c.virtual_key, c.character, c.state));
    if (c.text.empty()) {
      // The cases have no names, so the character code in each message tells which one failed.
      EXPECT_FALSE(press) << static_cast<int>(c.character);
      continue;
    }
    ASSERT_TRUE(press) << static_cast<int>(c.character);
    EXPECT_EQ(press->text, c.text) << static_cast<int>(c.character);
    // A zero scan code and no function flag mark a plain character, unlike the extended presses.
    EXPECT_EQ(press->scan_code, 0) << static_cast<int>(c.character);
    EXPECT_FALSE(press->function_key) << static_cast<int>(c.character);
  }
}

TEST(ConsoleKeyboard, ExtendedKeysBecomeDosKeys) {
  struct Case {
    WORD virtual_key;
    DWORD state;
    std::uint8_t shift_state, scan_code;
    bool function_key;
  };
  // Shift states traced through the decoder: ENHANCED_KEY gives 128, and Num Lock adds 32 for 160.
  // Alt gives 8, or 40 with Num Lock. Keypad keys without ENHANCED_KEY give 0, and function keys
  // always give 0. Letter codes index letter_scan_codes by letter minus 'A', so 'D' at index 3
  // gives 32.
  const Case cases[] = {
      // The cursor block.
      {VK_UP, ENHANCED_KEY, 128, 72, false},     {VK_DOWN, ENHANCED_KEY, 128, 80, false},
      {VK_LEFT, ENHANCED_KEY, 128, 75, false},   {VK_RIGHT, ENHANCED_KEY, 128, 77, false},
      {VK_HOME, ENHANCED_KEY, 128, 71, false},   {VK_END, ENHANCED_KEY, 128, 79, false},
      {VK_PRIOR, ENHANCED_KEY, 128, 73, false},  {VK_NEXT, ENHANCED_KEY, 128, 81, false},
      {VK_INSERT, ENHANCED_KEY, 128, 82, false}, {VK_DELETE, ENHANCED_KEY, 128, 83, false},
      // With Num Lock on, as the DOS shift state has it.
      {VK_UP, ENHANCED_KEY | NUMLOCK_ON, 160, 72, false},
      // The keypad with Num Lock off.
      {VK_UP, 0, 0, 72, false},    {VK_DOWN, 0, 0, 80, false},  {VK_HOME, 0, 0, 71, false},
      {VK_CLEAR, 0, 0, 76, false}, {VK_NEXT, 0, 0, 81, false},
      // Function keys, whatever else is held.
      {VK_F1, 0, 0, 59, true},     {VK_F2, 0, 0, 60, true},     {VK_F7, 0, 0, 65, true},
      {VK_F8, NUMLOCK_ON, 0, 66, true}, {VK_F10, 0, 0, 68, true},
      // Alt with a letter.
      {'D', LEFT_ALT_PRESSED, 8, 32, false},
      {'D', RIGHT_ALT_PRESSED | NUMLOCK_ON, 40, 32, false},
      {'A', LEFT_ALT_PRESSED, 8, 30, false},     {'Z', LEFT_ALT_PRESSED, 8, 44, false},
      {'Q', LEFT_ALT_PRESSED, 8, 16, false},     {'M', LEFT_ALT_PRESSED, 8, 50, false},
  };
  for (const auto& c : cases) {
    // Character 0 makes the extended table or the Alt+letter path decide, never the code page.
    const auto press = decode_console_key(key_record(c.virtual_key, 0, c.state));
    ASSERT_TRUE(press) << c.virtual_key;
    EXPECT_EQ(press->text, extended(c.scan_code)) << c.virtual_key;
    EXPECT_EQ(press->shift_state, c.shift_state) << c.virtual_key;
    EXPECT_EQ(press->scan_code, c.scan_code) << c.virtual_key;
    EXPECT_EQ(press->function_key, c.function_key) << c.virtual_key;
  }
}

TEST(ConsoleKeyboard, ReleasesAndLoneModifiersAreNoKeys) {
  EXPECT_FALSE(decode_console_key(key_record('A', L'a', 0, false)));
  // A release returns nothing, even for a mapped key, unless it is VK_MENU carrying a character.
  EXPECT_FALSE(decode_console_key(key_record(VK_F10, 0, 0, false)));
  EXPECT_FALSE(decode_console_key(key_record(VK_SHIFT, 0, SHIFT_PRESSED)));
  // Alt pressed alone matches no letter and carries no character.
  EXPECT_FALSE(decode_console_key(key_record(VK_MENU, 0, LEFT_ALT_PRESSED)));
  // VK_F11 is not in the extended table and brings no character.
  EXPECT_FALSE(decode_console_key(key_record(VK_F11, 0)));  // no DOS key
  // Alt and keypad digits type their character when Alt is let go.
  const auto typed = decode_console_key(key_record(VK_MENU, L'é', 0, false));
  // This VK_MENU release is the one release that is decoded, through the code-page lookup.
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->text, "\x82");
}

}  // namespace
}  // namespace korvane
