// The Win32 console renderer of the console model.
#include "platform/windows/renderer_windows.h"

#include <algorithm>
#include <initializer_list>

#include "platform/cp437.h"
#include "platform/windows/terminal_restore_windows.h"

namespace korvane {

namespace {

HANDLE open_console(const wchar_t* name) {
  HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Keys come as records, one per key, without line editing or echo; Ctrl+C stays the
// console's interrupt, which ends the visit as SIGINT does on Linux; no mouse or window
// events; Quick Edit off, so that a click does not freeze the door's drawing.
constexpr DWORD door_input_mode = ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS;

}  // namespace

WORD console_attribute(const ConsoleModel::Cell& cell) {
  return static_cast<WORD>((cell.foreground & 15) | (cell.background & 15) << 4);
}

wchar_t console_glyph(std::uint8_t byte) {
  const char32_t glyph = cp437_to_unicode(byte);
  return glyph == 0 ? L' ' : static_cast<wchar_t>(glyph);
}

bool console_attached() {
  HANDLE input = open_console(L"CONIN$");
  HANDLE output = open_console(L"CONOUT$");
  DWORD mode = 0;
  const bool attached = input != nullptr && output != nullptr && ::GetConsoleMode(input, &mode);
  for (HANDLE opened : {input, output})
    if (opened != nullptr) ::CloseHandle(opened);
  return attached;
}

ConsoleRenderer::~ConsoleRenderer() { stop(); }

bool ConsoleRenderer::start() {
  if (active_) return true;
  input_ = open_console(L"CONIN$");
  sysop_output_ = open_console(L"CONOUT$");
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO shown{};
  if (input_ != nullptr && sysop_output_ != nullptr && ::GetConsoleMode(input_, &mode) &&
      ::GetConsoleScreenBufferInfo(sysop_output_, &shown))
    screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen_ == nullptr || screen_ == INVALID_HANDLE_VALUE) {
    for (HANDLE* opened : {&input_, &sysop_output_, &screen_}) {
      if (*opened != nullptr && *opened != INVALID_HANDLE_VALUE) ::CloseHandle(*opened);
      *opened = nullptr;
    }
    return false;
  }
  // A buffer is never made smaller than its window: one at least 80x25 holds the picture,
  // whatever the window shows of it.
  CONSOLE_SCREEN_BUFFER_INFO own{};
  if (::GetConsoleScreenBufferInfo(screen_, &own) &&
      (own.dwSize.X < ConsoleModel::columns || own.dwSize.Y < ConsoleModel::rows))
    ::SetConsoleScreenBufferSize(
        screen_, {std::max<SHORT>(own.dwSize.X, ConsoleModel::columns),
                  std::max<SHORT>(own.dwSize.Y, ConsoleModel::rows)});
  terminal_restore::arm(input_, sysop_output_);
  active_ = true;
  take_console();
  return true;
}

void ConsoleRenderer::take_console() {
  ::SetConsoleMode(input_, door_input_mode);
  ::SetConsoleActiveScreenBuffer(screen_);
}

void ConsoleRenderer::sync(const ConsoleModel& console) {
  if (!active_ || suspended_ || console.generation() == drawn_generation_) return;
  const bool known = !drawn_cells_.empty();
  if (!known) drawn_cells_.assign(ConsoleModel::rows * ConsoleModel::columns, {});
  // Each row's changed cells are written as one run, from the first to the last of them.
  CHAR_INFO run[ConsoleModel::columns];
  for (int row = 1; row <= ConsoleModel::rows; ++row) {
    int first = 0, last = 0;
    for (int column = 1; column <= ConsoleModel::columns; ++column) {
      const ConsoleModel::Cell& cell = console.cell(Row{row}, Column{column});
      ConsoleModel::Cell& drawn = drawn_cells_[(row - 1) * ConsoleModel::columns + column - 1];
      if (known && drawn == cell) continue;
      drawn = cell;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) continue;
    for (int column = first; column <= last; ++column) {
      const ConsoleModel::Cell& cell = console.cell(Row{row}, Column{column});
      run[column - first].Char.UnicodeChar = console_glyph(cell.character);
      run[column - first].Attributes = console_attribute(cell);
    }
    SMALL_RECT area{static_cast<SHORT>(first - 1), static_cast<SHORT>(row - 1),
                    static_cast<SHORT>(last - 1), static_cast<SHORT>(row - 1)};
    ::WriteConsoleOutputW(screen_, run, {static_cast<SHORT>(last - first + 1), 1}, {0, 0},
                          &area);
  }
  const COORD cursor{static_cast<SHORT>(console.column() - 1),
                     static_cast<SHORT>(console.row() - 1)};
  if (cursor.X != drawn_cursor_.X || cursor.Y != drawn_cursor_.Y) {
    ::SetConsoleCursorPosition(screen_, cursor);
    drawn_cursor_ = cursor;
  }
  const int visible = console.cursor_visible() ? 1 : 0;
  if (visible != drawn_cursor_visible_) {
    const CONSOLE_CURSOR_INFO shape{25, console.cursor_visible() ? TRUE : FALSE};
    ::SetConsoleCursorInfo(screen_, &shape);
    drawn_cursor_visible_ = visible;
  }
  drawn_generation_ = console.generation();
}

void ConsoleRenderer::suspend() {
  if (!active_ || suspended_) return;
  terminal_restore::restore();
  suspended_ = true;
}

void ConsoleRenderer::resume() {
  if (!active_ || !suspended_) return;
  take_console();
  suspended_ = false;
}

void ConsoleRenderer::stop() {
  if (!active_) return;
  terminal_restore::restore();
  // The sysop's own handles stay open: the exit hook restores through them.
  ::CloseHandle(screen_);
  screen_ = nullptr;
  active_ = false;
}

}  // namespace korvane
