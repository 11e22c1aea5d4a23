// The visit log's line from the signal handlers. Everything the line needs is copied into
// fixed buffers while the main flow runs, with the ending signals blocked, so a handler
// never sees half of it; the handler reads the clocks and writes with system calls only.
#include "platform/linux/signal_visit_log_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/files.h"
#include "platform/fixed_text.h"
#include "platform/kept_visit.h"
#include "platform/linux/sysop_notes_linux.h"

namespace korvane::signal_visit_log {

namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Any path the system can open fits; kept.started is in CLOCK_MONOTONIC seconds.
static_assert(KeptVisit::log_capacity >= PATH_MAX);
KeptVisit kept;
volatile sig_atomic_t visit_kept = 0;
bool clock_started = false;

sigset_t ending_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : ending_signals) sigaddset(&set, s);
  return set;
}

long long clock_seconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return now.tv_sec;
}

void on_alarm(int) {}

// Locks the whole log for writing. The wait blocks in the kernel, at most as long as a
// door waits for a record lock: SIGALRM ends it.
bool lock_log(int descriptor) {
  flock request{};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  struct sigaction quiet {}, saved {};
  quiet.sa_handler = on_alarm;  // no SA_RESTART: the alarm ends the wait with EINTR
  sigemptyset(&quiet.sa_mask);
  ::sigaction(SIGALRM, &quiet, &saved);
  sigset_t alarm_only, previous;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  ::sigprocmask(SIG_UNBLOCK, &alarm_only, &previous);
  const auto bound = std::chrono::duration_cast<std::chrono::seconds>(Files::default_lock_wait);
  const long long deadline = clock_seconds(CLOCK_MONOTONIC) + bound.count();
  ::alarm(static_cast<unsigned>(bound.count()));
  int wait_for_lock = F_OFD_SETLKW;
  int result;
  // Another SIGALRM (the timer of a lock wait the signal broke into) only repeats the wait.
  while ((result = ::fcntl(descriptor, wait_for_lock, &request)) != 0) {
    if (errno == EINVAL && wait_for_lock == F_OFD_SETLKW)
      wait_for_lock = F_SETLKW;  // the file system knows only the classic locks
    else if (errno != EINTR || clock_seconds(CLOCK_MONOTONIC) >= deadline)
      break;
  }
  ::alarm(0);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(SIGALRM, &saved, nullptr);
  return result == 0;
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends the line under the lock; a failed write leaves none of it behind.
bool append_line(std::string_view line) {
  const int descriptor = ::open(kept.log.text, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  struct stat before {};
  bool written = false;
  if (lock_log(descriptor) && ::fstat(descriptor, &before) == 0) {
    written = write_all(descriptor, line);
    if (!written) {
      [[maybe_unused]] const int cut = ::ftruncate(descriptor, before.st_size);
    }
  }
  return ::close(descriptor) == 0 && written;
}

}  // namespace

void keep(const std::string& path, const VisitSoFar& visit) {
  const sigset_t ending = ending_signal_set();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  if (!clock_started) {
    kept.started = clock_seconds(CLOCK_MONOTONIC);
    clock_started = true;
  }
  const std::time_t now = static_cast<std::time_t>(clock_seconds(CLOCK_REALTIME));
  std::tm parts{};
  localtime_r(&now, &parts);
  kept.utc_offset = parts.tm_gmtoff;
  visit_kept = kept.keep(path, visit) ? 1 : 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void hold() {
  const sigset_t ending = ending_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  visit_kept = 0;
}

void append(int status) {
  if (!visit_kept) return;
  visit_kept = 0;  // one line, also should another signal come
  VisitLogLine line;
  line.ended = civil_time_of(clock_seconds(CLOCK_REALTIME) + kept.utc_offset);
  line.visit = kept.so_far();
  line.status = status;
  line.words = sysop_notes::ending_words(status);
  line.seconds_spent = static_cast<long>(clock_seconds(CLOCK_MONOTONIC) - kept.started);
  VisitLogText text;
  format_visit_log_line(line, text);
  text.bytes[text.length++] = '\r';
  text.bytes[text.length++] = '\n';
  if (append_line(text.view())) return;
  FixedText<PATH_MAX + 64> note;
  note.set("the visit was not logged: cannot append to ");
  note.add(kept.log.view());
  sysop_notes::note(note.view());
}

}  // namespace korvane::signal_visit_log
