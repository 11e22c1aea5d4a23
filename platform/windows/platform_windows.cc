// The Windows platform: console and keyboard, the caller's line, clock, waits, the command
// interpreter and the process end.
#include "platform/windows/platform_windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/door_error.h"
#include "platform/modem_register.h"
#include "platform/windows/console_events_windows.h"
#include "platform/windows/terminal_restore_windows.h"
#include "platform/windows/keyboard_windows.h"
#include "platform/windows/sysop_notes_windows.h"
#include "platform/windows/wait_handle_windows.h"

namespace korvane {

namespace {

constexpr long long ticks_per_second = 10'000'000;  // FILETIME counts 100 ns

long long filetime_ticks(const FILETIME& time) {
  return static_cast<long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The local time, from one reading of the system clock, which the clock timer runs by
// too; second (when asked) gets the UTC second that reading fell in.
SYSTEMTIME local_now(long long* second = nullptr) {
  FILETIME utc{}, local{};
  ::GetSystemTimeAsFileTime(&utc);
  if (second != nullptr) *second = filetime_ticks(utc) / ticks_per_second;
  ::FileTimeToLocalFileTime(&utc, &local);
  SYSTEMTIME parts{};
  ::FileTimeToSystemTime(&local, &parts);
  return parts;
}

// The caller's modem-status register.
constexpr std::uint16_t modem_status_port = 6;

// Starts the command interpreter on the console with the console as its standard I/O,
// handing it no other handle (the caller's socket stays the door's).
HANDLE start_shell() {
  const char* comspec = std::getenv("COMSPEC");
  std::string command = comspec != nullptr && *comspec != '\0' ? comspec : "cmd.exe";
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const char* name) {
    return ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherited, OPEN_EXISTING, 0, nullptr);
  };
  HANDLE input = open("CONIN$"), output = open("CONOUT$");
  HANDLE process = nullptr;
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE) {
    HANDLE handed[] = {input, output};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    STARTUPINFOEXA start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    start.StartupInfo.hStdInput = input;
    start.StartupInfo.hStdOutput = output;
    start.StartupInfo.hStdError = output;
    PROCESS_INFORMATION started{};
    if (::InitializeProcThreadAttributeList(list, 1, 0, &size) &&
        ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                    sizeof handed, nullptr, nullptr)) {
      start.lpAttributeList = list;
      if (::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                           EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                           &start.StartupInfo, &started)) {
        ::CloseHandle(started.hThread);
        process = started.hProcess;
      }
      ::DeleteProcThreadAttributeList(list);
    }
  }
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  return process;
}

}  // namespace

WindowsPlatform::WindowsPlatform(std::string file_directory, bool sysop_console)
    : CallerLinePlatform(std::make_unique<Files>(file_directory), default_serial_devices()),
      clock_timer_(::CreateWaitableTimerW(nullptr, TRUE, nullptr)) {
  if (sysop_console) renderer_.start();
  console_events::catch_events(file_directory);
}

std::string WindowsPlatform::missing_sysop_console() const {
  return renderer_.active() ? "" : std::string(no_console_words);
}

WindowsPlatform::~WindowsPlatform() {
  sync_screen();
  renderer_.stop();
  if (clock_timer_ != nullptr) ::CloseHandle(clock_timer_);
}

void WindowsPlatform::collect_keys() {
  HANDLE input = renderer_.input();
  if (input == nullptr) return;
  INPUT_RECORD records[64];
  DWORD waiting = 0, read = 0;
  while (::GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0 &&
         ::ReadConsoleInputW(input, records, std::min<DWORD>(waiting, 64), &read) && read > 0) {
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;  // focus and menu events
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      const auto press = decode_console_key(key);
      if (!press) continue;
      for (WORD repeat = std::max<WORD>(key.wRepeatCount, 1); repeat > 0; --repeat) {
        KeyPress copy = *press;
        if (!hot_keys().capture(copy)) keys_.push_back(std::move(copy));
      }
    }
  }
}

std::string WindowsPlatform::read_key() {
  collect_keys();
  return take_key();
}

std::string WindowsPlatform::time_of_day() {
  const SYSTEMTIME now = local_now(&last_read_second_);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  return text;
}

std::string WindowsPlatform::date() {
  const SYSTEMTIME now = local_now();
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04u", now.wMonth, now.wDay, now.wYear);
  return text;
}

// An absolute timer on the system clock: the wait ends on the very second the door's check
// changes its answer, and a clock set meanwhile moves the timer with it.
HANDLE WindowsPlatform::set_clock_timer(long seconds) {
  if (clock_timer_ == nullptr || seconds <= 0) return nullptr;
  LARGE_INTEGER due{};
  due.QuadPart = (last_read_second_ + seconds) * ticks_per_second;
  if (!::SetWaitableTimer(clock_timer_, &due, 0, nullptr, nullptr, FALSE)) return nullptr;
  return clock_timer_;
}

bool WindowsPlatform::line_dead() {
  return (line_->port_in(modem_status_port) & modem_register::carrier) == 0 &&
         line_->waiting() == 0 &&
         ::WaitForSingleObject(handle_of(line_->input_wait()), 0) == WAIT_OBJECT_0;
}

void WindowsPlatform::wait_at_most(const WakeOn& wake, long long max_milliseconds) {
  sync_screen();
  collect_keys();
  if (already_there(wake)) return;

  const bool watch_line = line_ && line_->is_open() && (wake.caller_input || wake.line_status);
  // A line that hung up keeps its input event signalled. The first wait after that ends at
  // once, for the loop's carrier check; later ones do not watch the dead line.
  const bool dead = watch_line && wake.caller_input && line_dead();
  if (dead && first_wait_since_hang_up()) return;
  HANDLE watched[4];
  DWORD count = 0;
  if (HANDLE keyboard = renderer_.input()) watched[count++] = keyboard;
  if (watch_line && wake.caller_input && !dead) watched[count++] = handle_of(line_->input_wait());
  if (HANDLE status = watch_line && wake.line_status ? handle_of(line_->status_wait()) : nullptr)
    watched[count++] = status;
  if (HANDLE clock = set_clock_timer(wake.seconds)) watched[count++] = clock;
  const DWORD bound = max_milliseconds < 0 ? INFINITE
                                           : static_cast<DWORD>(std::min<long long>(
                                                 max_milliseconds, INFINITE - 1));
  // With nothing to watch, only the bound or a console event ends the wait.
  if (count == 0) return ::Sleep(bound);
  ::WaitForMultipleObjects(count, watched, FALSE, bound);
}

void WindowsPlatform::wait_for_line_room(int max_milliseconds) {
  sync_screen();
  // The console's keys are taken when the line's wait ends, at the latest after the
  // second the send loop waits at most.
  if (line_ && line_->is_open()) line_->wait_for_room(std::max(0, max_milliseconds));
}

long long WindowsPlatform::steady_milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WindowsPlatform::run_shell() {
  sync_screen();
  renderer_.suspend();
  console_events::shell_running(true);
  HANDLE shell = start_shell();
  if (shell != nullptr) {
    ::WaitForSingleObject(shell, INFINITE);
    ::CloseHandle(shell);
  }
  console_events::shell_running(false);
  renderer_.resume();
  sync_screen();
  if (shell == nullptr)
    throw DoorError(error_number::out_of_memory, "cannot start the command interpreter");
}

void WindowsPlatform::keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) {
  console_events::keep(log_name, visit);
}

void WindowsPlatform::hold_ending_signals() { console_events::hold(); }

void WindowsPlatform::leave_process(int status) {
  console_events::hold();
  sync_screen();
  renderer_.stop();
  for (const std::string& note : notes_at_end()) sysop_notes::note(note);
  sysop_notes::note_ending(status);
}

}  // namespace korvane
