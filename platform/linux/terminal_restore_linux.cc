// Terminal restoration on every way out of the process.
#include "platform/linux/terminal_restore_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/linux/signal_visit_log_linux.h"
#include "platform/linux/sysop_notes_linux.h"

namespace korvane::terminal_restore {

namespace {

// A descriptor to give back as it was found.
struct Kept {
  int fd = -1;
  termios settings{};
  bool has_settings = false;
  int flags = -1;           // file status flags; -1 when not kept
  bool console = false;     // the reset bytes go here
};

// Everything a signal handler reads is fixed when it is set: plain data, no allocation.
constexpr int most_kept = 4;
Kept kept[most_kept];
volatile sig_atomic_t kept_count = 0;
char reset_buffer[256];
std::size_t reset_length = 0;
volatile sig_atomic_t restored = 0;
void (*library_shutdown)() = nullptr;

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: fcntl, tcsetattr and write only.
void give_back_entry(const Kept& entry) {
  if (entry.flags >= 0) ::fcntl(entry.fd, F_SETFL, entry.flags);
  if (entry.has_settings) ::tcsetattr(entry.fd, TCSANOW, &entry.settings);
  if (entry.console) write_all(entry.fd, reset_buffer, reset_length);
}

void restore_settings_and_screen() {
  for (int i = kept_count - 1; i >= 0; --i) give_back_entry(kept[i]);
}

void on_signal(int signal_number) {
  if (!restored) {
    restored = 1;
    restore_settings_and_screen();
  }
  signal_visit_log::append(128 + signal_number);
  sysop_notes::note_ending(128 + signal_number);
  ::_exit(128 + signal_number);
}

// A crash still gives the terminal back; then, with the default action back in place,
// the signal is raised again so the process dies of it as it would have.
void on_crash(int signal_number) {
  if (!restored) {
    restored = 1;
    restore_settings_and_screen();
  }
  sysop_notes::note_crash(signal_number);
  ::raise(signal_number);
}

void on_exit() { restore(); }

void on_terminate() {
  restore();
  std::abort();
}

}  // namespace

void catch_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&action.sa_mask, s);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) ::sigaction(s, &action, nullptr);
  struct sigaction crash {};
  crash.sa_handler = on_crash;
  crash.sa_flags = SA_RESETHAND;
  sigemptyset(&crash.sa_mask);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(s, &crash, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  std::atexit(on_exit);
  std::set_terminate(on_terminate);
}

namespace {

// Blocks the handled signals while the tables change, so a handler never sees half.
struct SignalsBlocked {
  SignalsBlocked() {
    sigset_t block;
    sigemptyset(&block);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&block, s);
    sigprocmask(SIG_BLOCK, &block, &previous);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
  sigset_t previous;
};

Kept* entry_of(int fd) {
  for (int i = 0; i < kept_count; ++i)
    if (kept[i].fd == fd) return &kept[i];
  if (kept_count == most_kept) return nullptr;
  Kept* entry = &kept[kept_count];
  *entry = Kept{};
  entry->fd = fd;
  kept_count = kept_count + 1;
  return entry;
}

}  // namespace

void set_reset_bytes(const std::string& leave_screen) {
  std::string bytes = leave_screen + final_reset;
  if (bytes.size() > sizeof reset_buffer) bytes = final_reset;
  SignalsBlocked blocked;
  std::memcpy(reset_buffer, bytes.data(), bytes.size());
  reset_length = bytes.size();
}

std::string reset_bytes() { return std::string(reset_buffer, reset_length); }

void set_library_shutdown(void (*shutdown)()) { library_shutdown = shutdown; }

void arm(int fd) {
  if (reset_length == 0) set_reset_bytes("");
  {
    SignalsBlocked blocked;
    if (Kept* entry = entry_of(fd)) {
      entry->has_settings = ::tcgetattr(fd, &entry->settings) == 0;
      entry->console = true;
    }
  }
  catch_signals();
}

void keep(int fd) {
  {
    SignalsBlocked blocked;
    if (Kept* entry = entry_of(fd)) {
      if (!entry->has_settings) entry->has_settings = ::tcgetattr(fd, &entry->settings) == 0;
      if (entry->flags < 0) entry->flags = ::fcntl(fd, F_GETFL);
    }
  }
  catch_signals();
}

void give_back(int fd) {
  SignalsBlocked blocked;
  for (int i = 0; i < kept_count; ++i) {
    if (kept[i].fd != fd || kept[i].console) continue;
    give_back_entry(kept[i]);
    for (int j = i + 1; j < kept_count; ++j) kept[j - 1] = kept[j];
    kept_count = kept_count - 1;
    return;
  }
}

void restore() {
  if (restored) return;
  restored = 1;
  if (library_shutdown) library_shutdown();
  restore_settings_and_screen();
}

}  // namespace korvane::terminal_restore
