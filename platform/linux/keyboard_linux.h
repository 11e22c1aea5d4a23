// The sysop's keyboard on a terminal: keys decoded by ncurses into the door's key presses
// (one character, or NUL and a DOS scan code).
#pragma once

#include <cwchar>
#include <functional>
#include <optional>

#include "platform/hot_key_table.h"

namespace korvane {

// Teaches ncurses the sequences it does not know by itself (ESC d and ESC D for Alt+D).
void define_terminal_keys();

// Decodes one result of get_wch: status OK with a character, or KEY_CODE_YES with a key
// code. Nothing for keys the door has no use for.
std::optional<KeyPress> decode_terminal_key(int status, wint_t key);

// Hands every key ncurses has waiting to deliver; sets resized on a terminal resize.
void read_terminal_keys(const std::function<void(KeyPress&)>& deliver, bool& resized);

}  // namespace korvane
