// A caller line on standard I/O or another stream the BBS hands over.
#include "platform/linux/stream_line_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/door_error.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/linux/terminal_restore_linux.h"
#include "platform/linux/wait_handle_linux.h"
#include "platform/modem_register.h"

namespace korvane {

namespace {

// Set by SIGHUP: the BBS (or the kernel, when the caller's terminal closed) says the
// caller is gone. Read at the next register look, so the visit ends as a carrier loss
// instead of dying of the signal.
volatile sig_atomic_t hang_up_signalled = 0;

void on_hang_up(int) { hang_up_signalled = 1; }

// No SA_RESTART: a wait that the signal interrupts returns, and the door looks at the
// line at once.
void take_hang_up_signal() {
  struct sigaction action {};
  action.sa_handler = on_hang_up;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

// Errors that mean the far end is gone rather than that the door did something wrong.
bool means_hang_up(int errno_value) {
  switch (errno_value) {
    case EIO:
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ETIMEDOUT:
    case ESHUTDOWN:
    case ENETRESET:
    case ENETDOWN:
    case EHOSTUNREACH:
      return true;
    default:
      return false;
  }
}

void set_raw(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return;  // not a terminal
  ::cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &settings);
}

void set_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

StreamLine::StreamLine(int input, int output) : input_(input), output_(output) {
  for (int fd : {input, output})
    if (::fcntl(fd, F_GETFL) < 0)
      throw DoorError(error_number::bad_file_number,
                      "descriptor " + std::to_string(fd) + " is not open");
  terminal_restore::keep(input);
  terminal_restore::keep(output);
  take_hang_up_signal();
  hang_up_signalled = 0;
  set_raw(input);
  if (output != input) set_raw(output);
  set_non_blocking(input);
  set_non_blocking(output);
}

StreamLine::~StreamLine() { close(); }

bool StreamLine::far_end_gone() {
  if (hang_up_signalled) hung_up_ = true;
  return hung_up_;
}

// A line that is closed or whose far end is gone is not waited on.
WaitHandle StreamLine::input_wait() const {
  return wait_handle(open_ && !hung_up_ && !hang_up_signalled ? input_ : -1);
}
WaitHandle StreamLine::output_wait() const {
  return wait_handle(open_ && !hung_up_ && !hang_up_signalled ? output_ : -1);
}

std::size_t StreamLine::write_raw(std::string_view bytes) {
  if (!open_ || far_end_gone()) return bytes.size();
  for (;;) {
    const ssize_t written = ::write(output_, bytes.data(), bytes.size());
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    if (means_hang_up(errno)) {
      hung_up_ = true;
      return bytes.size();
    }
    throw errno_error(errno, "cannot send to the caller");
  }
}

std::size_t StreamLine::write_some(std::string_view bytes) { return write_raw(bytes); }

// Reads whatever has arrived, without waiting.
void StreamLine::receive() {
  if (!open_ || far_end_gone()) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
      if (next_ == received_.size()) {
        received_.clear();
        next_ = 0;
      }
      received_ += decode(std::string_view(buffer, static_cast<std::size_t>(n)));
      return;
    }
    if (n == 0) {  // end of file: the far end closed its side
      hung_up_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return;
    if (means_hang_up(errno)) {
      hung_up_ = true;
      return;
    }
    throw errno_error(errno, "cannot read from the caller");
  }
}

// A closed line has nothing more for the door, not even what it received before.
int StreamLine::waiting() {
  if (!open_) return 0;
  if (next_ == received_.size()) receive();
  return static_cast<int>(received_.size() - next_);
}

char StreamLine::read() {
  if (waiting() == 0) return '\0';
  return received_[next_++];
}

void StreamLine::drop_pending_output() {
  if (open_) ::tcflush(output_, TCOFLUSH);  // a terminal's queue; nothing for others
}

// The descriptors stay open (they are the process's standard I/O or the BBS's socket)
// but are given back as they were found.
void StreamLine::close() {
  if (!open_) return;
  open_ = false;
  terminal_restore::give_back(output_);
  terminal_restore::give_back(input_);
}

std::uint8_t StreamLine::port_in(std::uint16_t port) {
  return *modem_register::known_without_device(port, far_end_gone(), false);
}

}  // namespace korvane
