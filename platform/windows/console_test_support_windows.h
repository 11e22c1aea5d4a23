// Test support: the console the tests run in, keys typed into it with WriteConsoleInputW
// and its screen read back with ReadConsoleOutputW.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/console_model.h"

namespace korvane::testing {

// The console's input and its active screen buffer, opened afresh; nullptr when the
// process has no console (the tests then skip).
inline HANDLE open_console(const wchar_t* name) {
  HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

struct TestConsole {
  HANDLE input = open_console(L"CONIN$");
  HANDLE active = open_console(L"CONOUT$");
  bool present() const { return input != nullptr && active != nullptr; }
  ~TestConsole() {
    if (input != nullptr) ::CloseHandle(input);
    if (active != nullptr) ::CloseHandle(active);
  }
};

inline INPUT_RECORD key_down(WORD virtual_key, wchar_t character, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// Puts the records into the console's input as if the sysop had typed them.
inline void type_into_console(const std::vector<INPUT_RECORD>& records) {
  HANDLE input = open_console(L"CONIN$");
  DWORD written = 0;
  ::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
  ::CloseHandle(input);
}

// The 80x25 cells at the top left of the active screen buffer, row by row.
inline std::vector<CHAR_INFO> read_console_screen() {
  std::vector<CHAR_INFO> cells(ConsoleModel::rows * ConsoleModel::columns);
  HANDLE screen = open_console(L"CONOUT$");
  SMALL_RECT area{0, 0, ConsoleModel::columns - 1, ConsoleModel::rows - 1};
  ::ReadConsoleOutputW(screen, cells.data(), {ConsoleModel::columns, ConsoleModel::rows}, {0, 0},
                       &area);
  ::CloseHandle(screen);
  return cells;
}

inline const CHAR_INFO& cell_at(const std::vector<CHAR_INFO>& cells, int row, int column) {
  return cells[(row - 1) * ConsoleModel::columns + column - 1];
}

}  // namespace korvane::testing
