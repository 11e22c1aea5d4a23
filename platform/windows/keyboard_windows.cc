// Key decoding for the Windows console keyboard.
#include "platform/windows/keyboard_windows.h"

#include <array>

#include "platform/cp437.h"

namespace korvane {

namespace {

constexpr std::uint8_t alt = 8, num_lock = 32, cursor_block = 128;

// Virtual keys to DOS keys. The cursor block's keys come as enhanced keys; the same
// virtual keys from the keypad with Num Lock off do not, and are DOS keypad keys (no
// cursor-block bit), as the terminal keyboard gives them.
struct ExtendedKey {
  WORD virtual_key;
  std::uint8_t scan_code;
  bool function_key;
};
constexpr std::array<ExtendedKey, 21> extended_keys = {{
    {VK_UP, scan::up, false},        {VK_DOWN, scan::down, false},
    {VK_LEFT, scan::left, false},    {VK_RIGHT, scan::right, false},
    {VK_HOME, scan::home, false},    {VK_END, scan::end, false},
    {VK_PRIOR, scan::page_up, false}, {VK_NEXT, scan::page_down, false},
    {VK_INSERT, scan::insert, false}, {VK_DELETE, scan::del, false},
    {VK_CLEAR, 76, false},  // keypad 5 with Num Lock off
    {VK_F1, 59, true},  {VK_F2, 60, true},  {VK_F3, 61, true}, {VK_F4, 62, true},
    {VK_F5, 63, true},  {VK_F6, 64, true},  {VK_F7, 65, true}, {VK_F8, 66, true},
    {VK_F9, 67, true},  {VK_F10, 68, true},
}};

// The DOS scan code of each letter's key, A to Z, for Alt with a letter.
constexpr std::array<std::uint8_t, 26> letter_scan_codes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

KeyPress extended_press(std::uint8_t shift_state, std::uint8_t scan_code, bool function_key) {
  return KeyPress{std::string{'\0', static_cast<char>(scan_code)}, shift_state, scan_code,
                  function_key};
}

bool held(const KEY_EVENT_RECORD& key, DWORD state) { return (key.dwControlKeyState & state) != 0; }

}  // namespace

std::optional<KeyPress> decode_console_key(const KEY_EVENT_RECORD& key) {
  const wchar_t character = key.uChar.UnicodeChar;
  // A character typed as Alt and keypad digits comes with the release of Alt.
  if (!key.bKeyDown) {
    if (key.wVirtualKeyCode != VK_MENU || character == 0) return std::nullopt;
  } else {
    const std::uint8_t lock = held(key, NUMLOCK_ON) ? num_lock : 0;
    for (const auto& k : extended_keys) {
      if (k.virtual_key != key.wVirtualKeyCode) continue;
      if (k.function_key) return extended_press(0, k.scan_code, true);
      const std::uint8_t block = held(key, ENHANCED_KEY) ? cursor_block : 0;
      return extended_press(static_cast<std::uint8_t>(block | lock), k.scan_code, false);
    }
    // Alt with a letter; Ctrl and Alt together are AltGr, which types characters.
    const bool alt_only = held(key, LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED) &&
                          !held(key, LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    if (alt_only && key.wVirtualKeyCode >= 'A' && key.wVirtualKeyCode <= 'Z') {
      const std::uint8_t scan_code = letter_scan_codes[key.wVirtualKeyCode - 'A'];
      return extended_press(static_cast<std::uint8_t>(alt | lock), scan_code, false);
    }
  }
  if (character == 0) return std::nullopt;
  if (character == 127) return KeyPress{"\b"};  // Ctrl+Backspace
  const int byte = cp437_byte_of(static_cast<char32_t>(character));
  if (byte < 0) return std::nullopt;
  return KeyPress{std::string(1, static_cast<char>(byte))};
}

}  // namespace korvane
