// The caller's end of a serial line for end-to-end tests: a pseudo-terminal whose slave
// the door opens as its COM port and whose master the test reads and types on.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace korvane::testing {

struct CallersLine {
  CallersLine() {
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The door must not inherit the caller's end, or hanging it up would not reach it.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  ~CallersLine() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  CallersLine(const CallersLine&) = delete;
  CallersLine& operator=(const CallersLine&) = delete;

  // Takes what the door has sent so far.
  void drain() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  }
  void send(const std::string& keys) {
    if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      received += "[send failed]";
  }

  int master = -1;
  int slave = -1;  // kept open so that the caller's end never reads as hung up
  char name[256] = {};
  std::string received;
};

}  // namespace korvane::testing
