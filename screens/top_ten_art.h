// The art of the top-ten screen and bulletins: the product name in box-drawing letters
// and the TOP 10 PLAYERS banner. UTF-8 here; callers convert with cp437().
#pragma once

#include <array>
#include <string_view>

namespace korvane::top_ten_art {

// "KORVANE", 32 columns by 3 rows.
inline constexpr std::array<std::string_view, 3> logo_rows = {
    "╥┌─ ╓──┐ ╥──┐ ╥  ┬ ╓─┐ ╥┐ ┬ ╥─┐ ",
    "╟┤  ║  │ ╟─┬┘ ╙┐┌┘ ╟─┤ ║└┐│ ╟─  ",
    "╨└─ ╙──┘ ╨ ┴   └┘  ╨ ┴ ╨ └┘ ╨─┘ ",
};

// "TOP 10" over "PLAYERS", the right-hand half of the six logo lines on screen.
inline constexpr std::array<std::string_view, 6> banner = {
    "╓─╥─┐ ╓──┐ ╥──┐   ─╖  ╓──┐",
    "  ║   ║  │ ╟──┘    ║  ║  │",
    "  ╨   ╙──┘ ╨      ─╨─ ╙──┘",
    "╥─┐ ╥   ╓─┐ ╥ ┬ ╥─┐ ╥──┐ ╓─┐",
    "╟─┘ ║   ╟─┤ ╙─┤ ╟─  ╟─┬┘ ╙─┐",
    "╨   ╨─┘ ╨ ┴ ╙─┘ ╨─┘ ╨ ┴  ╙─┘",
};

inline constexpr std::string_view shade = "▒";

}  // namespace korvane::top_ten_art
