// The ncursesw renderer of the console model.
#include "platform/renderer_linux.h"

// Must come before curses.h: the wide-character declarations that sync uses (cchar_t, setcchar,
// mvwadd_wch) depend on NCURSES_WIDECHAR.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal_restore_linux.h"

namespace korvane {

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to the
// terminal's ANSI order.
constexpr std::array<short, 8> ansi_of_pc = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                             COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                             COLOR_YELLOW, COLOR_WHITE};

// Pair numbers run from 1 to 1 + 15*16 + 15 = 256, and pairs are numbered below COLOR_PAIRS, so at
// least 257 pairs are needed.
bool sixteen_colours(int colours, int colour_pairs) {
  return colours >= 16 && colour_pairs > 16 * 16;
}

// The highest pair here is 1 + 7*8 + 7 = 64, so COLOR_PAIRS must exceed 64.
bool eight_colours(int colours, int colour_pairs) {
  return colours >= 8 && colour_pairs > 8 * 8;
}

// The bright bit (8) moves to the terminal's bright range only with sixteen colours. For example,
// PC 12 (bright red) becomes COLOR_RED + 8, or plain COLOR_RED with eight colours.
short terminal_colour(int pc_colour, bool sixteen) {
  const short base = ansi_of_pc[pc_colour & 7];
  return sixteen && (pc_colour & 8) ? static_cast<short>(base + 8) : base;
}


// A terminfo string capability, or "" when the terminal has none.
std::string capability(const char* name) {
  // tigetstr returns (char*)-1 when the name is no string capability, and null when the terminal
  // lacks it.
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Cell glyphs need a UTF-8 locale; fall back to C.UTF-8 when the environment names none.
bool choose_locale() {
  // The environment's locale comes first. Only LC_CTYPE falls back, and false makes sync show
  // every glyph above 126 as '?'.
  std::setlocale(LC_ALL, "");
  if (locale_is_utf8()) return true;
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return locale_is_utf8();
}

void end_curses() {
  if (!isendwin()) endwin();
}

// Set by start from choose_locale and read by sync for each cell.
bool wide_glyphs = true;

}  // namespace

// Defines every pair that cell_style hands out.
static void init_pairs(int colours, int colour_pairs) {
  // Runs all 256 colour combinations through cell_style, so the pairs defined are exactly the
  // pairs sync asks for. Pair 0, the no-colour case, is left alone.
  for (std::uint8_t fg = 0; fg < 16; ++fg) {
    for (std::uint8_t bg = 0; bg < 16; ++bg) {
      const CellStyle style = cell_style({' ', fg, bg}, colours, colour_pairs);
      if (style.pair > 0) init_pair(style.pair, style.foreground, style.background);
    }
  }
}

// The foreground's low four bits are the colour and bit 4 is blink. For example, foreground 0x1C
// on background 1 gives pair 1+12*16+1 = 194 with sixteen colours, or pair 1+4*8+1 = 34 and bold
// with eight.
CellStyle cell_style(const ConsoleModel::Cell& cell, int colours, int colour_pairs) {
  CellStyle style;
  const int fg = cell.foreground & 15;
  const int bg = cell.background & 15;
  style.blink = (cell.foreground & 16) != 0;
  if (sixteen_colours(colours, colour_pairs)) {
    style.pair = static_cast<short>(1 + fg * 16 + bg);
    style.foreground = terminal_colour(fg, true);
    style.background = terminal_colour(bg, true);
  } else if (eight_colours(colours, colour_pairs)) {
    // Bright backgrounds show as their base colour; bright foregrounds as bold.
    style.pair = static_cast<short>(1 + (fg & 7) * 8 + (bg & 7));
    style.bold = (fg & 8) != 0;
    style.foreground = terminal_colour(fg, false);
    style.background = terminal_colour(bg, false);
  } else {
    // Without colour, a bright foreground shows as bold and any non-black background as reverse
    // video.
    style.bold = (fg & 8) != 0;
    style.reverse = bg != 0;
  }
  return style;
}

TerminalRenderer::~TerminalRenderer() { stop(); }

bool TerminalRenderer::start(std::FILE* input, std::FILE* output) {
  // A second start leaves the running session untouched.
  if (active_) return true;
  if (!::isatty(fileno(input)) || !::isatty(fileno(output))) return false;
  // Handlers first: ncurses then leaves SIGINT and SIGTERM to them.
  terminal_restore::arm(fileno(output));
  wide_glyphs = choose_locale();
  // A short ESC delay keeps a lone ESC key from being held back while ncurses waits for a
  // sequence.
  set_escdelay(25);
  // An unset or unknown TERM falls back to xterm, which most terminal emulators follow.
  if (newterm(nullptr, output, input) == nullptr &&
      newterm(const_cast<char*>("xterm"), output, input) == nullptr)
    return false;
  input_ = input;
  output_ = output;
  terminal_restore::set_library_shutdown(end_curses);
  // These let terminal_restore leave keypad-transmit mode and the alternate screen without this
  // object.
  terminal_restore::set_reset_bytes(capability("rmkx") + capability("rmcup"));
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Key reads return at once when no key waits. raw() delivers Ctrl-C as a key rather than a
  // signal.
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    init_pairs(COLORS, COLOR_PAIRS);
  }
  active_ = true;
  // This makes the first sync draw even if the model's generation matches.
  invalidate();
  return true;
}

int TerminalRenderer::input_descriptor() const { return active_ ? fileno(input_) : -1; }
int TerminalRenderer::output_descriptor() const { return active_ ? fileno(output_) : -1; }

void TerminalRenderer::sync(const ConsoleModel& console) {
  // An unchanged generation means the screen already shows the model; it is recorded after
  // drawing.
  if (!active_ || suspended_ || console.generation() == drawn_generation_) return;
  const int colours = has_colors() ? COLORS : 0;
  const int pairs = has_colors() ? COLOR_PAIRS : 0;
  // The model's 1-based cells are clipped to the terminal's size and drawn at curses' 0-based
  // positions.
  const int shown_rows = std::min(ConsoleModel::rows, LINES);
  const int shown_columns = std::min(ConsoleModel::columns, COLS);
  for (int r = 1; r <= shown_rows; ++r) {
    for (int c = 1; c <= shown_columns; ++c) {
      const ConsoleModel::Cell& cell = console.cell(r, c);
      const CellStyle style = cell_style(cell, colours, pairs);
      attr_t attributes = A_NORMAL;
      if (style.bold) attributes |= A_BOLD;
      if (style.blink) attributes |= A_BLINK;
      if (style.reverse) attributes |= A_REVERSE;
      char32_t glyph = cp437_to_unicode(cell.character);
      if (!wide_glyphs && glyph > 126) glyph = U'?';
      const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attributes, style.pair, nullptr);
      mvwadd_wch(stdscr, r - 1, c - 1, &shown);
    }
  }
  curs_set(console.cursor_visible() ? 1 : 0);
  // The cursor is clamped into the shown area, so a small terminal still gets a valid move.
  wmove(stdscr, std::min(console.row(), shown_rows) - 1,
        std::min(console.column(), shown_columns) - 1);
  wrefresh(stdscr);
  drawn_generation_ = console.generation();
}

void TerminalRenderer::suspend() {
  if (!active_ || suspended_) return;
  // Saves the curses terminal modes that resume restores, then hands the plain terminal over.
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalRenderer::resume() {
  if (!active_ || !suspended_) return;
  reset_prog_mode();
  // The shell drew over the screen, so the next refresh repaints everything.
  clearok(curscr, TRUE);
  suspended_ = false;
  invalidate();
}

void TerminalRenderer::stop() {
  if (!active_) return;
  // end_curses checks isendwin, so stopping while suspended calls endwin only once.
  end_curses();
  active_ = false;
}

}  // namespace korvane
