// The console-event handler. It runs beside the door's thread: what it reads of the visit
// is copied under a lock, and the log line is appended through a Files of its own, with
// the same lock on the log as the door's appends.
#include "platform/windows/console_events_windows.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/kept_visit.h"
#include "platform/windows/terminal_restore_windows.h"
#include "platform/windows/sysop_notes_windows.h"

namespace korvane::console_events {

namespace {

struct EventStatus {
  DWORD event;
  int status;
};
constexpr EventStatus event_statuses[] = {
    {CTRL_C_EVENT, sysop_notes::console_event_status::interrupted},
    {CTRL_BREAK_EVENT, sysop_notes::console_event_status::broken},
    {CTRL_CLOSE_EVENT, sysop_notes::console_event_status::closed},
    {CTRL_LOGOFF_EVENT, sysop_notes::console_event_status::stopped},
    {CTRL_SHUTDOWN_EVENT, sysop_notes::console_event_status::stopped},
};

using Clock = std::chrono::steady_clock;

// The status an event ends the process with; 0 for an event that is not handled.
int status_of(DWORD event) {
  for (const EventStatus& known : event_statuses)
    if (known.event == event) return known.status;
  return 0;
}

// visit_mutex guards the four after it. The visit's started is in Clock's ticks; the
// log's name resolves against directory.
std::mutex visit_mutex;
std::string directory;
KeptVisit visit;
bool visit_kept = false;
bool clock_started = false;
std::atomic<bool> held{false};
std::atomic<bool> shell{false};
std::atomic<bool> ending{false};

CivilTime local_civil_time() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// Appends the kept visit's line; a failure is told to the sysop, never hidden.
void log_visit(int status) {
  const std::lock_guard lock(visit_mutex);
  if (!visit_kept) return;
  visit_kept = false;
  VisitLogLine line;
  line.ended = local_civil_time();
  line.visit = visit.so_far();
  line.status = status;
  line.words = sysop_notes::ending_words(status);
  const Clock::duration spent(Clock::now().time_since_epoch().count() - visit.started);
  line.seconds_spent =
      static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(spent).count());
  VisitLogText text;
  format_visit_log_line(line, text);
  try {
    Files files(directory);
    files.append_line(visit.log.view(), text.view());
  } catch (const DoorError& failure) {
    sysop_notes::note(std::string("the visit was not logged: ") + failure.what());
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const int status = status_of(event);
  if (status == 0) return FALSE;
  const bool keyboard_event = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (keyboard_event && (shell || held)) return TRUE;
  // The door is ending its own way, or another event got here first: Windows ends the
  // process once this returns, so it waits for that end instead.
  if (held || ending.exchange(true)) {
    ::Sleep(INFINITE);
    return TRUE;
  }
  log_visit(status);
  terminal_restore::restore();
  sysop_notes::note_ending(status);
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace

void catch_events(const std::string& file_directory) {
  {
    const std::lock_guard lock(visit_mutex);
    directory = file_directory;
  }
  static const bool installed = ::SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  (void)installed;
}

void keep(std::string_view log_name, const VisitSoFar& so_far) {
  const std::lock_guard lock(visit_mutex);
  if (!clock_started) {
    visit.started = Clock::now().time_since_epoch().count();
    clock_started = true;
  }
  visit_kept = visit.keep(log_name, so_far) && !held;
}

void hold() {
  held = true;
  const std::lock_guard lock(visit_mutex);
  visit_kept = false;
}

void shell_running(bool running) { shell = running; }

}  // namespace korvane::console_events
