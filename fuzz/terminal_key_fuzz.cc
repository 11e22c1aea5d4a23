// Fuzz target: the terminal keyboard's key decoder. The input's first byte chooses what
// ncurses returned (even: a character, odd: a key code), the next four bytes are the
// character or key code. A decoded key is one character, or NUL and its scan code, as
// the door's input expects.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "fuzz/fuzz_input.h"
#include "platform/linux/keyboard_linux.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t key = 0;
  if (size != 1 + sizeof key) return 0;
  std::memcpy(&key, data + 1, sizeof key);
  const int status = data[0] % 2 == 0 ? OK : KEY_CODE_YES;
  const std::optional<KeyPress> press = decode_terminal_key(status, static_cast<wint_t>(key));
  if (!press) return 0;
  const bool character = press->text.size() == 1 && press->scan_code == 0;
  const bool extended = press->text.size() == 2 && press->text[0] == '\0' &&
                        static_cast<std::uint8_t>(press->text[1]) == press->scan_code;
  if (!character && !extended) {
    std::fprintf(stderr, "fuzz check failed: key %u decoded as %zu bytes, scan code %u\n", key,
                 press->text.size(), press->scan_code);
    std::abort();
  }
  return 0;
}
