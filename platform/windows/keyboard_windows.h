// The sysop's keyboard on the Windows console: key records decoded into the door's key
// presses (one character, or NUL and a DOS scan code), as the terminal keyboard decodes
// terminal keys.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/hot_key_table.h"

namespace korvane {

// One key record as the door's key press; nothing for a key the door has no use for (a
// key released, a modifier alone, a character without a code-page-437 form). The
// record's repeat count is the caller's to apply.
std::optional<KeyPress> decode_console_key(const KEY_EVENT_RECORD& key);

}  // namespace korvane
