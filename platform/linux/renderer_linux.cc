// The ncursesw renderer of the console model.
#include "platform/linux/renderer_linux.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/linux/terminal_restore_linux.h"
#include "platform/linux/terminfo_linux.h"

namespace korvane {

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to the
// terminal's ANSI order.
constexpr std::array<short, 8> ansi_of_pc = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                             COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                             COLOR_YELLOW, COLOR_WHITE};

bool sixteen_colours(int colours, int colour_pairs) {
  return colours >= 16 && colour_pairs > 16 * 16;
}

bool eight_colours(int colours, int colour_pairs) {
  return colours >= 8 && colour_pairs > 8 * 8;
}

short terminal_colour(int pc_colour, bool sixteen) {
  const short base = ansi_of_pc[pc_colour & 7];
  return sixteen && (pc_colour & 8) ? static_cast<short>(base + 8) : base;
}


// A terminfo string capability, or "" when the terminal has none.
std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

void end_curses() {
  if (!isendwin()) endwin();
}

// The code-page-437 line-drawing glyphs as ncurses' line-drawing symbols, which ncurses
// shows with the terminal's own line drawing when it has some and as '+', '-' and '|'
// otherwise. Glyphs that mix single and double lines take the double-line symbol.
struct LineGlyph {
  std::uint8_t byte;
  cchar_t* (*symbol)();
};
const LineGlyph line_glyphs[] = {
    {0xB3, [] { return WACS_VLINE; }},       {0xB4, [] { return WACS_RTEE; }},
    {0xB5, [] { return WACS_D_RTEE; }},      {0xB6, [] { return WACS_D_RTEE; }},
    {0xB7, [] { return WACS_D_URCORNER; }},  {0xB8, [] { return WACS_D_URCORNER; }},
    {0xB9, [] { return WACS_D_RTEE; }},      {0xBA, [] { return WACS_D_VLINE; }},
    {0xBB, [] { return WACS_D_URCORNER; }},  {0xBC, [] { return WACS_D_LRCORNER; }},
    {0xBD, [] { return WACS_D_LRCORNER; }},  {0xBE, [] { return WACS_D_LRCORNER; }},
    {0xBF, [] { return WACS_URCORNER; }},    {0xC0, [] { return WACS_LLCORNER; }},
    {0xC1, [] { return WACS_BTEE; }},        {0xC2, [] { return WACS_TTEE; }},
    {0xC3, [] { return WACS_LTEE; }},        {0xC4, [] { return WACS_HLINE; }},
    {0xC5, [] { return WACS_PLUS; }},        {0xC6, [] { return WACS_D_LTEE; }},
    {0xC7, [] { return WACS_D_LTEE; }},      {0xC8, [] { return WACS_D_LLCORNER; }},
    {0xC9, [] { return WACS_D_ULCORNER; }},  {0xCA, [] { return WACS_D_BTEE; }},
    {0xCB, [] { return WACS_D_TTEE; }},      {0xCC, [] { return WACS_D_LTEE; }},
    {0xCD, [] { return WACS_D_HLINE; }},     {0xCE, [] { return WACS_D_PLUS; }},
    {0xCF, [] { return WACS_D_BTEE; }},      {0xD0, [] { return WACS_D_BTEE; }},
    {0xD1, [] { return WACS_D_TTEE; }},      {0xD2, [] { return WACS_D_TTEE; }},
    {0xD3, [] { return WACS_D_LLCORNER; }},  {0xD4, [] { return WACS_D_LLCORNER; }},
    {0xD5, [] { return WACS_D_ULCORNER; }},  {0xD6, [] { return WACS_D_ULCORNER; }},
    {0xD7, [] { return WACS_D_PLUS; }},      {0xD8, [] { return WACS_D_PLUS; }},
    {0xD9, [] { return WACS_LRCORNER; }},    {0xDA, [] { return WACS_ULCORNER; }},
};

// A cell's glyph with the cell's attributes and colour pair.
cchar_t cell_glyph(std::uint8_t byte, bool unicode, attr_t attributes, short pair) {
  wchar_t text[CCHARW_MAX + 1] = {};
  if (unicode) {
    text[0] = static_cast<wchar_t>(cp437_to_unicode(byte));
  } else {
    text[0] = static_cast<wchar_t>(cp437_to_ascii(byte));
    for (const LineGlyph& line : line_glyphs) {
      if (line.byte != byte) continue;
      attr_t line_attributes = A_NORMAL;
      short unused_pair = 0;
      getcchar(line.symbol(), text, &line_attributes, &unused_pair, nullptr);
      attributes |= line_attributes & A_ALTCHARSET;
      break;
    }
  }
  cchar_t glyph;
  setcchar(&glyph, text, attributes, pair, nullptr);
  return glyph;
}

// A row that shows nothing but blanks, whatever their colours.
bool row_is_blank(const ConsoleModel& console, int row) {
  return console.row_text(Row{row}).find_first_not_of(std::string_view(" \0\xFF", 3)) ==
         std::string::npos;
}

std::string size_text(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// Shows the size notice centred on the terminal, over whatever stood there.
void draw_size_notice() {
  werase(stdscr);
  const std::vector<std::string> lines = size_notice(COLS, LINES);
  const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS);
  }
  curs_set(0);
}

}  // namespace

// Defines every pair that cell_style hands out.
static void init_pairs(int colours, int colour_pairs) {
  for (std::uint8_t fg = 0; fg < 16; ++fg) {
    for (std::uint8_t bg = 0; bg < 16; ++bg) {
      const CellStyle style = cell_style({' ', fg, bg}, colours, colour_pairs);
      if (style.pair > 0) init_pair(style.pair, style.foreground, style.background);
    }
  }
}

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
    style.bold = (fg & 8) != 0;
    style.reverse = bg != 0;
  }
  return style;
}

ShownRows shown_rows(const ConsoleModel& console, int terminal_rows) {
  if (terminal_rows >= ConsoleModel::rows) return {1, ConsoleModel::rows};
  if (terminal_rows < smallest_console_rows) return {1, 0};
  // One row short. While the bottom rows are kept from scrolling for the sysop's status
  // lines, the caller's rows and the first status line (name, rate, minutes left) show;
  // the hot-key legend below them does not. Otherwise all 25 rows are the caller's: once
  // the picture reaches the bottom row (text scrolled up), the top row gives way, as it
  // does on the caller's own 24-row terminal.
  const int bottom = ConsoleModel::rows;
  const bool bottom_in_use = console.scroll_region_last_row() == bottom &&
                             (console.row() == bottom || !row_is_blank(console, bottom));
  return {bottom_in_use ? 2 : 1, smallest_console_rows};
}

std::vector<std::string> size_notice(int columns, int rows) {
  const std::string paragraphs[] = {
      "The sysop's console needs a terminal of at least " +
          size_text(ConsoleModel::columns, smallest_console_rows) + "; this one is " +
          size_text(columns, rows) + ".",
      "Enlarge the window to see it. The visit goes on meanwhile.",
  };
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::istringstream words(paragraph);
    for (std::string word; words >> word;) {
      if (!line.empty() && line.size() + 1 + word.size() > width)
        lines.push_back(std::exchange(line, ""));
      // A word wider than the terminal is cut where the edge falls.
      for (; word.size() > width; word.erase(0, width)) lines.push_back(word.substr(0, width));
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(rows, 0))));
  return lines;
}

TerminalRenderer::~TerminalRenderer() { stop(); }

TerminalStart TerminalRenderer::start(std::FILE* input, std::FILE* output) {
  if (active_) return TerminalStart::started;
  if (!::isatty(fileno(input)) || !::isatty(fileno(output))) return TerminalStart::no_terminal;
  // A TERM that names no known terminal falls back to xterm below.
  if (!terminal_places_cursor(fileno(output)).value_or(true))
    return TerminalStart::no_cursor_addressing;
  // Handlers first: ncurses then leaves SIGINT and SIGTERM to them.
  terminal_restore::arm(fileno(output));
  // The character set only: numbers and times keep the C locale's form.
  std::setlocale(LC_CTYPE, "");
  unicode_glyphs_ = locale_is_utf8();
  set_escdelay(25);
  // An unset or unknown TERM falls back to xterm, which most terminal emulators follow.
  if (newterm(nullptr, output, input) == nullptr &&
      newterm(const_cast<char*>("xterm"), output, input) == nullptr)
    return TerminalStart::no_terminal;
  input_ = input;
  output_ = output;
  terminal_restore::set_library_shutdown(end_curses);
  leave_below(LINES);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    init_pairs(COLORS, COLOR_PAIRS);
  }
  active_ = true;
  invalidate();
  return TerminalStart::started;
}

int TerminalRenderer::input_descriptor() const { return active_ ? fileno(input_) : -1; }
int TerminalRenderer::output_descriptor() const { return active_ ? fileno(output_) : -1; }

void TerminalRenderer::sync(const ConsoleModel& console) {
  if (!active_ || suspended_) return;
  // A resize that ncurses has not yet taken (it takes it at the next key read, or halfway
  // through a refresh) is taken now, so the picture is drawn for the terminal's real size;
  // also when the model has not changed, since the door may be about to sleep.
  winsize size{};
  if (::ioctl(fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
    invalidate();
  }
  if (console.generation() == drawn_generation_) return;
  if (repaint_) {
    // Whatever the terminal shows now (after a resize, say) is forgotten and drawn anew.
    werase(stdscr);
    clearok(curscr, TRUE);
    repaint_ = false;
    drawn_cells_.clear();
  }
  const ShownRows shown =
      COLS >= ConsoleModel::columns ? shown_rows(console, LINES) : ShownRows{};
  if (shown.count > 0) {
    draw_console(console, shown);
  } else {
    draw_size_notice();
    drawn_cells_.clear();
  }
  wrefresh(stdscr);
  leave_below(shown.count > 0 ? shown.count : LINES);
  drawn_generation_ = console.generation();
}

void TerminalRenderer::draw_console(const ConsoleModel& console, ShownRows shown) {
  const int colours = has_colors() ? COLORS : 0;
  const int pairs = has_colors() ? COLOR_PAIRS : 0;
  const bool known = !drawn_cells_.empty();
  if (!known) drawn_cells_.assign(ConsoleModel::rows * ConsoleModel::columns, {});
  // drawn_cells_ holds what each terminal cell shows, so a change of the rows shown
  // redraws just the cells that differ.
  for (int line = 0; line < shown.count; ++line) {
    for (int c = 1; c <= ConsoleModel::columns; ++c) {
      const ConsoleModel::Cell& cell = console.cell(Row{shown.first + line}, Column{c});
      ConsoleModel::Cell& drawn = drawn_cells_[line * ConsoleModel::columns + (c - 1)];
      if (known && drawn == cell) continue;
      drawn = cell;
      const CellStyle style = cell_style(cell, colours, pairs);
      attr_t attributes = A_NORMAL;
      if (style.bold) attributes |= A_BOLD;
      if (style.blink) attributes |= A_BLINK;
      if (style.reverse) attributes |= A_REVERSE;
      const cchar_t glyph = cell_glyph(cell.character, unicode_glyphs_, attributes, style.pair);
      mvwadd_wch(stdscr, line, c - 1, &glyph);
    }
  }
  const int cursor_line = console.row() - shown.first;
  const bool cursor_shown = cursor_line >= 0 && cursor_line < shown.count;
  curs_set(console.cursor_visible() && cursor_shown ? 1 : 0);
  wmove(stdscr, std::clamp(cursor_line, 0, shown.count - 1), console.column() - 1);
}

// Where the door leaves the terminal. One with an alternate screen goes back to its
// normal screen, the cursor where the shell had it. On one without (the Linux console, a
// serial terminal) the last picture stays: the cursor goes to the start of the line below
// it, the screen scrolling up a line when the picture fills it, so that the end-of-visit
// line and the shell prompt come below the picture, not over it.
void TerminalRenderer::leave_below(int picture_rows) {
  if (picture_rows == picture_rows_) return;
  picture_rows_ = picture_rows;
  // The keypad and the character set as the shell expects them, a line-drawing set that
  // a signal may have cut short included. The bytes are written as they stand, also from
  // a signal handler, so they go without their padding.
  std::string leave = without_padding(capability("rmkx") + capability("rmacs"));
  const std::string normal_screen = without_padding(capability("rmcup"));
  const std::string cursor_address = capability("cup");
  if (!normal_screen.empty()) {
    leave += normal_screen;
  } else if (!cursor_address.empty()) {
    leave += without_padding(tiparm(cursor_address.c_str(), std::max(picture_rows, 1) - 1, 0));
    leave += "\n";
  }
  terminal_restore::set_reset_bytes(leave);
}

void TerminalRenderer::suspend() {
  if (!active_ || suspended_) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalRenderer::resume() {
  if (!active_ || !suspended_) return;
  reset_prog_mode();
  clearok(curscr, TRUE);
  suspended_ = false;
  invalidate();
}

void TerminalRenderer::stop() {
  if (!active_) return;
  end_curses();
  active_ = false;
}

}  // namespace korvane
