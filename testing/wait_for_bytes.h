// For the tests that talk to the door through a descriptor (POSIX only): reading what it
// sends, and waiting, blocked in poll(), until what a test looks for has been seen.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "testing/time_limit.h"

namespace korvane::testing {

// What one read_some found.
enum class Read { bytes, nothing, ended };

// Waits up to `wait` for fd to become readable and appends what one read gives to `seen`;
// ended at the end of the stream, or when the read fails.
inline Read read_some(int fd, std::string& seen, std::chrono::milliseconds wait) {
  pollfd watched{fd, POLLIN, 0};
  if (::poll(&watched, 1, static_cast<int>(wait.count())) <= 0) return Read::nothing;
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return Read::ended;
  seen.append(buffer, static_cast<std::size_t>(n));
  return Read::bytes;
}

// The longest single look, so that what no byte announces (a process that has ended) is
// noticed soon after too.
inline constexpr std::chrono::milliseconds longest_look = std::chrono::milliseconds(50);

// Calls look(how long it may block) until done() holds. True then; false when the limit
// passes first, or when look returns false because nothing more can come.
inline bool wait_until(const std::function<bool()>& done,
                       const std::function<bool(std::chrono::milliseconds)>& look,
                       std::chrono::milliseconds limit = time_limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !look(std::min(left, longest_look))) return false;
  }
  return true;
}

}  // namespace korvane::testing
