// Terminal restoration on every way out of the process.
#include "platform/terminal_restore_linux.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace korvane::terminal_restore {

namespace {

// Everything a signal handler reads is fixed at arming time: plain data, no allocation.
int terminal_fd = -1;
termios saved_settings{};
bool settings_saved = false;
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

// Async-signal-safe: tcsetattr and write only.
void restore_settings_and_screen() {
  if (settings_saved) ::tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  if (terminal_fd >= 0) write_all(terminal_fd, reset_buffer, reset_length);
}

void on_signal(int signal_number) {
  if (!restored) {
    restored = 1;
    restore_settings_and_screen();
  }
  ::_exit(128 + signal_number);
}

// A crash still gives the terminal back; then, with the default action back in place,
// the signal is raised again so the process dies of it as it would have.
void on_crash(int signal_number) {
  if (!restored) {
    restored = 1;
    restore_settings_and_screen();
  }
  ::raise(signal_number);
}

void on_exit() { restore(); }

void on_terminate() {
  restore();
  std::abort();
}

}  // namespace

void set_reset_bytes(const std::string& leave_screen) {
  std::string bytes = leave_screen + final_reset;
  if (bytes.size() > sizeof reset_buffer) bytes = final_reset;
  // Block the handled signals while the buffer changes, so a handler never sees half.
  sigset_t block, previous;
  sigemptyset(&block);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &previous);
  std::memcpy(reset_buffer, bytes.data(), bytes.size());
  reset_length = bytes.size();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::string reset_bytes() { return std::string(reset_buffer, reset_length); }

void set_library_shutdown(void (*shutdown)()) { library_shutdown = shutdown; }

void arm(int fd) {
  static bool armed = false;
  terminal_fd = fd;
  settings_saved = ::tcgetattr(fd, &saved_settings) == 0;
  if (reset_length == 0) set_reset_bytes("");
  if (armed) return;
  armed = true;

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

void restore() {
  if (restored) return;
  restored = 1;
  if (library_shutdown) library_shutdown();
  restore_settings_and_screen();
}

}  // namespace korvane::terminal_restore
