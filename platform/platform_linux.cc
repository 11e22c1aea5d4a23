// The Linux platform: terminal console and keyboard, clock, waits, shell and process end.
#include "platform/platform_linux.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/door_error.h"
#include "platform/keyboard_linux.h"
#include "platform/terminal_restore_linux.h"

namespace korvane {

namespace {

// Read from the same clock that wait_for_next_second sleeps by: time() reads a coarser
// clock that can still show the old second just after the boundary.
std::string local_time_text(const char* format) {
  timespec precise{};
  ::clock_gettime(CLOCK_REALTIME, &precise);
  const std::time_t now = precise.tv_sec;
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

void sleep_for(long nanoseconds) {
  timespec remaining{nanoseconds / 1'000'000'000L, nanoseconds % 1'000'000'000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// Sets the dispositions of the given signals, returning the previous ones.
struct SavedSignals {
  struct sigaction interrupt {}, quit {}, terminal_output {};
};

SavedSignals ignore_while_shell_runs() {
  SavedSignals saved;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved.interrupt);
  ::sigaction(SIGQUIT, &ignore, &saved.quit);
  ::sigaction(SIGTTOU, &ignore, &saved.terminal_output);
  return saved;
}

void restore_signals(const SavedSignals& saved) {
  ::sigaction(SIGINT, &saved.interrupt, nullptr);
  ::sigaction(SIGQUIT, &saved.quit, nullptr);
  ::sigaction(SIGTTOU, &saved.terminal_output, nullptr);
}

[[noreturn]] void exec_shell(const char* shell) {
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTTOU}) ::signal(s, SIG_DFL);
  ::execl(shell, shell, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::string file_directory, bool use_terminal,
                             SerialDevices serial_devices)
    : files_(std::move(file_directory)), serial_(std::move(serial_devices)) {
  if (use_terminal && renderer_.start())
    define_terminal_keys();
  else
    ::signal(SIGPIPE, SIG_IGN);
}

LinuxPlatform::~LinuxPlatform() {
  sync_screen();
  terminal_restore::restore();
}

void LinuxPlatform::collect_keys() {
  if (!renderer_.active()) return;
  bool resized = false;
  read_terminal_keys(
      [this](KeyPress& press) {
        if (!hot_keys_.capture(press)) keys_.push_back(press);
      },
      resized);
  if (resized) renderer_.invalidate();
}

std::string LinuxPlatform::read_key() {
  collect_keys();
  if (keys_.empty()) return "";
  std::string text = std::move(keys_.front().text);
  keys_.pop_front();
  return text;
}

std::string LinuxPlatform::time_of_day() { return local_time_text("%H:%M:%S"); }

std::string LinuxPlatform::date() { return local_time_text("%m-%d-%Y"); }

void LinuxPlatform::wait_for_input(int max_milliseconds) {
  sync_screen();
  if (!keys_.empty() || hot_keys_.pending()) return;
  pollfd watched[2];
  nfds_t count = 0;
  const bool keyboard = renderer_.active() && !keyboard_gone_;
  if (keyboard) watched[count++] = {STDIN_FILENO, POLLIN, 0};
  const bool serial = serial_.is_open() && !serial_gone_;
  if (serial) watched[count++] = {serial_.descriptor(), POLLIN, 0};
  // With nothing to watch this is a plain sleep; EINTR (a resize, say) just ends it early.
  if (::poll(watched, count, std::max(0, max_milliseconds)) <= 0) return;
  // A terminal or line that hung up stays readable for ever: stop watching it rather than
  // spin. A line whose far end hung up has lost its carrier.
  const short hang_up = POLLHUP | POLLERR | POLLNVAL;
  if (keyboard && (watched[0].revents & hang_up)) keyboard_gone_ = true;
  if (serial && (watched[count - 1].revents & hang_up)) {
    serial_gone_ = true;
    serial_.hung_up();
  }
}

void LinuxPlatform::wait_for_next_second() {
  sync_screen();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A millisecond past the boundary, so the next reading shows the new second.
  sleep_for(1'000'000'000L - now.tv_nsec + 1'000'000L);
}

void LinuxPlatform::pause_milliseconds(int milliseconds) {
  sync_screen();
  if (milliseconds > 0) sleep_for(milliseconds * 1'000'000L);
}

void LinuxPlatform::open_serial(const std::string& open_description) {
  serial_.open(open_description);
  serial_gone_ = false;
}

void LinuxPlatform::serial_send(std::string_view bytes) { serial_.send(bytes); }
int LinuxPlatform::serial_waiting() { return serial_.waiting(); }
char LinuxPlatform::serial_read() { return serial_.read(); }
void LinuxPlatform::close_serial() { serial_.close(); }

std::uint8_t LinuxPlatform::port_in(std::uint16_t port) { return serial_.port_in(port); }
void LinuxPlatform::port_out(std::uint16_t port, std::uint8_t value) {
  serial_.port_out(port, value);
}

void LinuxPlatform::run_shell() {
  sync_screen();
  renderer_.suspend();
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  const SavedSignals saved = ignore_while_shell_runs();
  const pid_t child = ::fork();
  if (child == 0) exec_shell(shell);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The shell may have left its own process group in the foreground.
    if (::isatty(STDIN_FILENO)) ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  }
  restore_signals(saved);
  renderer_.resume();
  sync_screen();
  if (child < 0)
    throw DoorError(error_number::out_of_memory, "cannot start the command shell");
}

void LinuxPlatform::end_process(int status) {
  files_.close_all();
  close_serial();
  sync_screen();
  terminal_restore::restore();
  std::exit(status);
}

}  // namespace korvane
