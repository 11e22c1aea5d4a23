#include "platform/linux/modem_watcher_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace korvane {
namespace {

// Waits at most five seconds (a bound against hanging, not a timing) for fd to be readable.
bool becomes_readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 5000) == 1;
}

// A pseudo-terminal cannot wait for modem-line changes: the watcher says so at once,
// wakes the waiting side, and the door looks at the lines itself.
TEST(ModemWatcher, DriverWithoutModemWaitsAsksToBeLookedAt) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    ModemWatcher watcher(slave);
    ASSERT_GE(watcher.descriptor(), 0);
    ASSERT_TRUE(becomes_readable(watcher.descriptor()));
    EXPECT_TRUE(watcher.needs_looking());
    watcher.clear();
    pollfd watched{watcher.descriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&watched, 1, 0), 0) << "cleared";
  }
  ::close(master);
  ::close(slave);
}

// On a UART the watcher sits in the driver's wait; stopping it takes it out of there.
TEST(ModemWatcher, WatcherBlockedInTheDriverStops) {
  const int fd = ::open("/dev/ttyS0", O_RDWR | O_NONBLOCK | O_NOCTTY);
  int lines = 0;
  if (fd < 0 || ::ioctl(fd, TIOCMGET, &lines) != 0) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "no serial port with modem lines here";
  }
  auto watcher = std::make_unique<ModemWatcher>(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(watcher->needs_looking()) << "the driver waits for changes";
  auto stopped = std::async(std::launch::async, [&] { watcher.reset(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  stopped.wait();
  ::close(fd);
}

}  // namespace
}  // namespace korvane
