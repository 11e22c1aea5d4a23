// The Linux platform: terminal console and keyboard, the caller's line, clock, waits,
// shell and process end.
#include "platform/linux/platform_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/door_error.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/linux/keyboard_linux.h"
#include "platform/linux/signal_visit_log_linux.h"
#include "platform/linux/sysop_console_linux.h"
#include "platform/linux/sysop_notes_linux.h"
#include "platform/linux/terminal_restore_linux.h"
#include "platform/linux/wait_handle_linux.h"

namespace korvane {

namespace {

// Read from the same clock that the waits' timer runs by: time() reads a coarser clock
// that can still show the old second just after the boundary.
std::string local_time_text(const char* format, long long* second = nullptr) {
  timespec precise{};
  ::clock_gettime(CLOCK_REALTIME, &precise);
  const std::time_t now = precise.tv_sec;
  if (second != nullptr) *second = now;
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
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

// Runs the shell on the sysop's terminal: the given descriptors become its standard I/O.
[[noreturn]] void exec_shell(const char* shell, int input, int output) {
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTTOU, SIGXFSZ}) ::signal(s, SIG_DFL);
  if (input != STDIN_FILENO) ::dup2(input, STDIN_FILENO);
  if (output != STDOUT_FILENO) ::dup2(output, STDOUT_FILENO);
  if (output != STDERR_FILENO) ::dup2(output, STDERR_FILENO);
  ::execl(shell, shell, static_cast<char*>(nullptr));
  ::_exit(127);
}

// Opens the sysop's terminal device for the console: one stream to read keys, one to
// draw on.
void open_terminal_device(const std::string& path, std::FILE*& input, std::FILE*& output) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw errno_error(error, "cannot open the sysop's terminal " + path);
  }
  if (!::isatty(fd)) {
    ::close(fd);
    throw DoorError(error_number::device_unavailable, path + " is not a terminal");
  }
  const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  input = ::fdopen(fd, "r");
  output = second >= 0 ? ::fdopen(second, "w") : nullptr;
  if (input == nullptr || output == nullptr)
    throw DoorError(error_number::out_of_memory, "cannot use the sysop's terminal " + path);
}

// What ends a visit from the sysop's side when there are no hot keys: the interrupt key
// of the terminal, when the door runs in its foreground and the key is on (SIGINT); a
// signal sent by hand otherwise.
std::string how_to_end_the_visit(int terminal) {
  termios settings{};
  if (::tcgetpgrp(terminal) == ::getpgrp() && ::tcgetattr(terminal, &settings) == 0 &&
      (settings.c_lflag & ISIG) != 0 && settings.c_cc[VINTR] != _POSIX_VDISABLE) {
    const unsigned char key = settings.c_cc[VINTR];
    if (key < 32) return std::string("Ctrl+") + static_cast<char>(key + '@') + " ends the visit";
    if (key == 127) return "Ctrl+? ends the visit";
    return std::string("the key ") + static_cast<char>(key) + " ends the visit";
  }
  return "kill -INT " + std::to_string(::getpid()) + " ends the visit";
}

// The terminal is left as it is: without cursor addressing the door has no picture to
// draw, and without the terminal's key descriptions no function keys to read.
void note_terminal_without_cursor(int terminal) {
  const char* term = std::getenv("TERM");
  sysop_notes::note(std::string("the terminal (TERM=") + (term != nullptr ? term : "") +
                    ") cannot place the cursor: the visit runs without the sysop's screen "
                    "and hot keys; " +
                    how_to_end_the_visit(terminal));
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::string file_directory, SysopConsole console,
                             SerialDevices serial_devices)
    : CallerLinePlatform(std::make_unique<Files>(std::move(file_directory)),
                         std::move(serial_devices)),
      console_kind_(std::move(console)),
      clock_timer_(::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)) {
  // A write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG, as on a full
  // disk, instead of the signal ending the process in the middle of a record.
  ::signal(SIGXFSZ, SIG_IGN);
  TerminalStart started = TerminalStart::no_terminal;
  std::FILE* keyboard = stdin;
  if (console_kind_.kind == SysopConsole::Kind::standard_io) {
    started = renderer_.start(stdin, stdout);
  } else if (console_kind_.kind == SysopConsole::Kind::terminal_device) {
    open_terminal_device(console_kind_.device, terminal_input_, terminal_output_);
    keyboard = terminal_input_;
    started = renderer_.start(terminal_input_, terminal_output_);
  }
  if (started == TerminalStart::started) define_terminal_keys();
  if (started == TerminalStart::no_cursor_addressing)
    note_terminal_without_cursor(fileno(keyboard));
  terminal_restore::catch_signals();
}

LinuxPlatform::~LinuxPlatform() {
  sync_screen();
  terminal_restore::restore();
  renderer_.stop();
  if (terminal_input_ != nullptr) std::fclose(terminal_input_);
  if (terminal_output_ != nullptr) std::fclose(terminal_output_);
  if (clock_timer_ >= 0) ::close(clock_timer_);
}

// The door passes a step boundary at every write, and each look at the keyboard costs
// system calls: between waits the keyboard is looked at once a millisecond at most, and
// not at all right after a wait that saw it idle. A wait watches it all the time, so a
// key is never missed, only taken up to a millisecond later.
void LinuxPlatform::collect_keys() {
  if (!renderer_.active()) return;
  const long long now = steady_microseconds();
  if (now < keyboard_quiet_until_) return;
  keyboard_quiet_until_ = now + keyboard_look_interval_microseconds;
  bool resized = false;
  read_terminal_keys(
      [this](KeyPress& press) {
        if (!hot_keys().capture(press)) keys_.push_back(press);
      },
      resized);
  if (resized) renderer_.invalidate();
}

std::string LinuxPlatform::read_key() {
  collect_keys();
  return take_key();
}

// Without the renderer, what stands in the console's place is looked at again; a terminal
// that looks fit there failed to be set up.
std::string LinuxPlatform::missing_sysop_console() const {
  if (renderer_.active()) return "";
  const std::string missing = missing_console_at(console_kind_);
  return missing.empty() ? "the terminal could not be set up for the console" : missing;
}

int LinuxPlatform::keyboard_descriptor() const {
  return renderer_.active() && !keyboard_gone_ ? renderer_.input_descriptor() : -1;
}

std::string LinuxPlatform::time_of_day() { return local_time_text("%H:%M:%S", &last_read_second_); }

std::string LinuxPlatform::date() { return local_time_text("%m-%d-%Y"); }

// An absolute wall-clock timer, so the wait ends on the very second the door's check
// changes its answer; it also ends when someone sets the clock, after which the door
// reads the time afresh.
int LinuxPlatform::arm_clock_timer(long seconds) {
  if (clock_timer_ < 0 || seconds <= 0) return -1;
  itimerspec when{};
  when.it_value.tv_sec = static_cast<std::time_t>(last_read_second_ + seconds);
  if (::timerfd_settime(clock_timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when,
                        nullptr) != 0)
    return -1;
  return clock_timer_;
}

void LinuxPlatform::wait_at_most(const WakeOn& wake, long long max_milliseconds) {
  // A hang-up signal or a resize that comes after the looks below (the drawing, which
  // takes a resize that came before, among them) must still end the poll: it is held
  // back until ppoll lets it in.
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGWINCH);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous);
  struct Unblock {
    const sigset_t& mask;
    ~Unblock() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } unblock{previous};

  sync_screen();
  if (already_there(wake)) return;

  const bool watch_line = line_ && line_->is_open() && (wake.caller_input || wake.line_status);
  // A line that hung up shows no descriptor. The first wait after that ends at once, for
  // the loop's carrier check; later ones do not watch the dead line, so nothing spins.
  if (watch_line && line_->input_wait().none() && first_wait_since_hang_up()) return;
  enum { keyboard_slot, input_slot, status_slot, clock_slot, slots };
  pollfd watched[slots];
  watched[keyboard_slot] = {keyboard_descriptor(), POLLIN, 0};
  const int input = watch_line && wake.caller_input ? descriptor_of(line_->input_wait()) : -1;
  const int status = watch_line && wake.line_status ? descriptor_of(line_->status_wait()) : -1;
  // A connection whose far end closed reads as an end of stream (POLLRDHUP), not POLLHUP.
  watched[input_slot] = {input, POLLIN | POLLRDHUP, 0};
  watched[status_slot] = {status, POLLIN, 0};
  watched[clock_slot] = {arm_clock_timer(wake.seconds), POLLIN, 0};
  // A line whose driver cannot report modem-line changes is looked at once a second.
  const bool look_at_status = watch_line && wake.line_status && line_->status_needs_looking();
  constexpr long long status_look_milliseconds = 1000;
  if (look_at_status && (max_milliseconds < 0 || max_milliseconds > status_look_milliseconds))
    max_milliseconds = status_look_milliseconds;
  const timespec bound{static_cast<std::time_t>(max_milliseconds / 1000),
                       static_cast<long>(max_milliseconds % 1000 * 1'000'000)};
  // Negative descriptors are left out. EINTR (a resize, a hang-up signal) ends the wait.
  if (::ppoll(watched, slots, max_milliseconds >= 0 ? &bound : nullptr, &previous) <= 0) return;
  // A terminal or line that hung up stays readable for ever: stop watching it rather than
  // spin. A line whose far end hung up has lost its carrier.
  const short hang_up = POLLHUP | POLLERR | POLLNVAL;
  if (watched[keyboard_slot].revents & hang_up) keyboard_gone_ = true;
  if (watched[keyboard_slot].revents == 0)
    keyboard_quiet_until_ = steady_microseconds() + keyboard_look_interval_microseconds;
  else
    keyboard_quiet_until_ = 0;
  // Keys the caller sent just before hanging up are still read first: the read that
  // finds the end after them ends the carrier then.
  const short input_events = watched[input_slot].revents;
  if ((input_events & (hang_up | POLLRDHUP)) != 0 &&
      ((input_events & POLLIN) == 0 || line_->waiting() == 0))
    line_->hung_up();
  if (watched[status_slot].revents & POLLIN) line_->status_seen();
  if (watched[clock_slot].revents & POLLIN) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(clock_timer_, &expirations, sizeof expirations);
  }
}

void LinuxPlatform::wait_for_line_room(int max_milliseconds) {
  sync_screen();
  const int line = line_ ? descriptor_of(line_->output_wait()) : -1;
  if (line < 0) return;  // nothing to wait for: the next write drops what is left
  pollfd watched[2] = {{line, POLLOUT, 0}, {-1, POLLIN, 0}};
  const int keyboard = keyboard_descriptor();
  nfds_t count = 1;
  if (keyboard >= 0) watched[count++] = {keyboard, POLLIN, 0};
  if (::poll(watched, count, std::max(0, max_milliseconds)) <= 0) return;
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) line_->hung_up();
  if (count > 1 && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL))) keyboard_gone_ = true;
}

long long LinuxPlatform::steady_milliseconds() { return steady_microseconds() / 1000; }

long long LinuxPlatform::steady_microseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void LinuxPlatform::run_shell() {
  sync_screen();
  renderer_.suspend();
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  const SavedSignals saved = ignore_while_shell_runs();
  const pid_t child = ::fork();
  if (child == 0) exec_shell(shell, renderer_.input_descriptor(), renderer_.output_descriptor());
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The shell may have left its own process group in the foreground.
    if (console_kind_.kind == SysopConsole::Kind::standard_io && ::isatty(STDIN_FILENO))
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  }
  restore_signals(saved);
  renderer_.resume();
  sync_screen();
  if (child < 0)
    throw DoorError(error_number::out_of_memory, "cannot start the command shell");
}

void LinuxPlatform::keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) {
  signal_visit_log::keep(files().resolve(log_name), visit);
}

void LinuxPlatform::hold_ending_signals() { signal_visit_log::hold(); }

void LinuxPlatform::leave_process(int status) {
  sync_screen();
  terminal_restore::restore();
  renderer_.stop();  // the destructor, on the way out of main, draws nothing more
  for (const std::string& note : notes_at_end()) sysop_notes::note(note);
  sysop_notes::note_ending(status);
}

}  // namespace korvane
