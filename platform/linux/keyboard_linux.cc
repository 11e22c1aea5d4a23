// Key decoding for the terminal keyboard.
#include "platform/linux/keyboard_linux.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>

#include "platform/cp437.h"

namespace korvane {

namespace {

constexpr int alt_d_key = KEY_MAX + 1;
constexpr std::uint8_t cursor_block = 128, alt = 8;

struct ExtendedKey {
  int code;
  std::uint8_t shift_state;
  std::uint8_t scan_code;
  bool function_key;
};

// Terminal key codes to DOS keys. The terminal's Up and Down are also what keypad 8 and 2
// send with Num Lock off: both arrive as the cursor-block keys.
const std::array<ExtendedKey, 26> extended_keys = {{
    {KEY_UP, cursor_block, scan::up, false},
    {KEY_DOWN, cursor_block, scan::down, false},
    {KEY_LEFT, cursor_block, scan::left, false},
    {KEY_RIGHT, cursor_block, scan::right, false},
    {KEY_HOME, cursor_block, scan::home, false},
    {KEY_END, cursor_block, scan::end, false},
    {KEY_PPAGE, cursor_block, scan::page_up, false},
    {KEY_NPAGE, cursor_block, scan::page_down, false},
    {KEY_IC, cursor_block, scan::insert, false},
    {KEY_DC, cursor_block, scan::del, false},
    {KEY_A1, 0, scan::home, false},
    {KEY_A3, 0, scan::page_up, false},
    {KEY_B2, 0, 76, false},
    {KEY_C1, 0, scan::end, false},
    {KEY_C3, 0, scan::page_down, false},
    {alt_d_key, alt, scan::alt_d, false},
    {KEY_F(1), 0, 59, true},
    {KEY_F(2), 0, 60, true},
    {KEY_F(3), 0, 61, true},
    {KEY_F(4), 0, 62, true},
    {KEY_F(5), 0, 63, true},
    {KEY_F(6), 0, 64, true},
    {KEY_F(7), 0, 65, true},
    {KEY_F(8), 0, 66, true},
    {KEY_F(9), 0, 67, true},
    {KEY_F(10), 0, 68, true},
}};

// Key codes that stand for an ordinary character.
struct CharacterKey {
  int code;
  char character;
};
constexpr std::array<CharacterKey, 2> character_keys = {{
    {KEY_ENTER, '\r'},
    {KEY_BACKSPACE, '\b'},
}};

KeyPress character_press(char character) { return KeyPress{std::string(1, character)}; }

}  // namespace

namespace {

// Sequences ncurses may not know from the terminal description: Alt+D as ESC d, and the
// cursor keys in both cursor-key modes, since some terminals ignore the mode switch.
struct KeySequence {
  const char* sequence;
  int code;
};
constexpr std::array<KeySequence, 14> extra_sequences = {{
    {"\033d", alt_d_key}, {"\033D", alt_d_key}, {"\033[A", KEY_UP},  {"\033OA", KEY_UP},
    {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT},
    {"\033[D", KEY_LEFT}, {"\033OD", KEY_LEFT}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
    {"\033[F", KEY_END},  {"\033OF", KEY_END},
}};

}  // namespace

void define_terminal_keys() {
  for (const auto& k : extra_sequences) define_key(k.sequence, k.code);
}

std::optional<KeyPress> decode_terminal_key(int status, wint_t key) {
  if (status == OK) {
    if (key == 127) return character_press('\b');  // the terminal's Backspace
    const int byte = cp437_byte_of(static_cast<char32_t>(key));
    if (byte < 0) return std::nullopt;
    return character_press(static_cast<char>(byte));
  }
  if (status != KEY_CODE_YES) return std::nullopt;
  for (const auto& k : extended_keys) {
    if (k.code != static_cast<int>(key)) continue;
    return KeyPress{std::string{'\0', static_cast<char>(k.scan_code)}, k.shift_state,
                    k.scan_code, k.function_key};
  }
  for (const auto& k : character_keys)
    if (k.code == static_cast<int>(key)) return character_press(k.character);
  return std::nullopt;
}

void read_terminal_keys(const std::function<void(KeyPress&)>& deliver, bool& resized) {
  // Keys are read through a pad: reading through a window would first refresh it, and
  // after a resize that would show the old picture cut to the new size.
  static WINDOW* const keys = [] {
    WINDOW* pad = newpad(1, 1);
    keypad(pad, TRUE);
    nodelay(pad, TRUE);
    return pad;
  }();
  for (;;) {
    wint_t key = 0;
    const int status = wget_wch(keys, &key);
    if (status == ERR) return;
    if (status == KEY_CODE_YES && key == KEY_RESIZE) {
      resized = true;
      continue;
    }
    if (auto press = decode_terminal_key(status, key)) deliver(*press);
  }
}

}  // namespace korvane
