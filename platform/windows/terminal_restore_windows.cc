// The console's way back. What is kept is set once before the console is changed and
// only read afterwards, so the console-event thread can restore while the door runs.
#include "platform/windows/terminal_restore_windows.h"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/windows/sysop_notes_windows.h"

namespace korvane::terminal_restore {

namespace {

std::atomic<HANDLE> kept_input{nullptr};
std::atomic<HANDLE> kept_output{nullptr};
std::atomic<DWORD> kept_input_mode{0};
std::terminate_handler previous_terminate = nullptr;

void restore_at_exit() { restore(); }

[[noreturn]] void restore_on_terminate() {
  restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// A crash: the console comes back and the sysop reads why, then Windows ends the process
// with the exception's code as its status.
LONG WINAPI restore_on_crash(EXCEPTION_POINTERS* exception) {
  restore();
  sysop_notes::note_crash(exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void arm(HANDLE input, HANDLE active_output) {
  static const bool hooks_installed = [] {
    std::atexit(restore_at_exit);
    previous_terminate = std::set_terminate(restore_on_terminate);
    ::SetUnhandledExceptionFilter(restore_on_crash);
    return true;
  }();
  (void)hooks_installed;
  DWORD mode = 0;
  if (input != nullptr && ::GetConsoleMode(input, &mode)) {
    kept_input_mode = mode;
    kept_input = input;
  }
  kept_output = active_output;
}

void restore() {
  if (HANDLE input = kept_input.load()) ::SetConsoleMode(input, kept_input_mode.load());
  if (HANDLE output = kept_output.load()) ::SetConsoleActiveScreenBuffer(output);
}

}  // namespace korvane::terminal_restore
