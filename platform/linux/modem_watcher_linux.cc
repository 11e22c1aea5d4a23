#include "platform/linux/modem_watcher_linux.h"

#include <linux/serial.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace korvane {

namespace {

constexpr int changes_watched = TIOCM_CD | TIOCM_CTS | TIOCM_DSR | TIOCM_RNG;

// The signal that takes the watcher out of the driver's wait when it must stop. Its
// handler does nothing: the point is the interrupted call.
int stop_signal() { return SIGRTMIN; }

void install_stop_handler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the driver's wait must end with EINTR
    return ::sigaction(stop_signal(), &action, nullptr) == 0;
  }();
  (void)installed;
}

// Counts of modem-line changes, or false when the driver keeps none.
bool change_counts(int fd, serial_icounter_struct& counts) {
  return ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
}

bool same_changes(const serial_icounter_struct& a, const serial_icounter_struct& b) {
  return a.cts == b.cts && a.dsr == b.dsr && a.rng == b.rng && a.dcd == b.dcd;
}

}  // namespace

ModemWatcher::ModemWatcher(int fd) : fd_(fd) {
  event_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (event_ < 0) return;
  install_stop_handler();
  // The thread takes no signal but its own stop signal: the others (a resize, a hang-up)
  // must interrupt the main thread's wait.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { watch(); });
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ModemWatcher::~ModemWatcher() {
  if (thread_.joinable()) {
    stopping_ = true;
    // The signal may come just before the thread enters the driver's wait: send it
    // again until the thread has gone.
    std::future<void> finished = finished_.get_future();
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
      ::pthread_kill(thread_.native_handle(), stop_signal());
    thread_.join();
  }
  if (event_ >= 0) ::close(event_);
}

void ModemWatcher::clear() {
  std::uint64_t count = 0;
  if (event_ >= 0) {
    [[maybe_unused]] const ssize_t n = ::read(event_, &count, sizeof count);
  }
}

void ModemWatcher::notify() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(event_, &one, sizeof one);
}

void ModemWatcher::watch() {
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, stop_signal());
  ::pthread_sigmask(SIG_UNBLOCK, &only_stop, nullptr);

  // A change between two waits in the driver is caught by its counts.
  serial_icounter_struct seen{};
  const bool counted = change_counts(fd_, seen);
  while (!stopping_) {
    serial_icounter_struct now{};
    if (counted && change_counts(fd_, now) && !same_changes(now, seen)) {
      seen = now;
      notify();
    }
    if (::ioctl(fd_, TIOCMIWAIT, changes_watched) == 0) {
      if (counted) change_counts(fd_, seen);
      notify();
      continue;
    }
    if (errno == EINTR) continue;
    // No such wait in this driver, or the line is gone (EIO after a hang-up): the main
    // thread learns it at once and looks at the lines itself from now on.
    driver_waits_ = false;
    notify();
    break;
  }
  finished_.set_value();
}

}  // namespace korvane
