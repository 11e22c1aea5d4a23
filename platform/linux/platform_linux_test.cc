#include "platform/linux/platform_linux.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/door_error.h"
#include "platform/modem_register.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// True when text has the shape of pattern, where 9 stands for any digit.
bool has_shape(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

class LinuxPlatformTest : public ::testing::Test {
 protected:
  LinuxPlatform platform{".", SysopConsole::none()};  // screen in memory only
};

TEST_F(LinuxPlatformTest, ClockTextsFollowTheLocalTime) {
  const std::time_t before = std::time(nullptr);
  const std::string time_text = platform.time_of_day();
  const std::string date_text = platform.date();
  ASSERT_TRUE(has_shape(time_text, "99:99:99")) << time_text;
  ASSERT_TRUE(has_shape(date_text, "99-99-9999")) << date_text;
  EXPECT_LT(std::stoi(time_text.substr(0, 2)), 24);  // a 24-hour clock
  std::tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(std::stoi(date_text.substr(6)), local.tm_year + 1900);
  EXPECT_EQ(std::stoi(date_text.substr(0, 2)), local.tm_mon + 1);
  EXPECT_EQ(std::stoi(date_text.substr(3, 2)), local.tm_mday);
}

// "HH:MM:SS" as seconds since midnight.
long seconds_of(const std::string& time_of_day) {
  return std::stol(time_of_day.substr(0, 2)) * 3600 + std::stol(time_of_day.substr(3, 2)) * 60 +
         std::stol(time_of_day.substr(6, 2));
}

// The clock wait ends on the very second it names, counted from the last reading, and
// sleeps meanwhile.
TEST_F(LinuxPlatformTest, ClockWaitEndsAtTheSecondItNames) {
  for (const long seconds : {1L, 2L}) {
    SCOPED_TRACE(seconds);
    const long first = seconds_of(platform.time_of_day());
    const double cpu_before = cpu_seconds();
    platform.wait({.keys = true, .caller_input = true, .line_status = true, .seconds = seconds});
    const long reached = seconds_of(platform.time_of_day());
    if (reached < first) continue;  // midnight passed
    EXPECT_EQ(reached, first + seconds);
    EXPECT_LT(cpu_seconds() - cpu_before, 0.1);  // slept, did not spin
  }
  EXPECT_EQ(platform.read_key(), "");
}

// The caller's end of a line and the door's: the door's end as the platform opens it.
struct LineEnds {
  int caller = -1;
  int door = -1;
  std::string description;  // the open description
  LineSource source;
};

LineEnds telnet_on_local_socket() {
  int sockets[2] = {-1, -1};
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  return {sockets[0], sockets[1], "COM1:", {LineSource::Kind::telnet_socket, sockets[1]}};
}

// A TCP connection whose far end closes sends an end of stream, not a hang-up.
LineEnds telnet_on_tcp() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(listener, 1), 0);
  EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int door = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  return {caller, door, "COM1:", {LineSource::Kind::telnet_socket, door}};
}

LineEnds serial_on_pty() {
  int master = -1, slave = -1;
  EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The serial line closes the descriptor it adopts: it gets a copy of its own.
  return {master, slave, "COM1:2400,N,8,1,CS,DS,CD",
          {LineSource::Kind::serial_descriptor, ::dup(slave)}};
}

// The caller hangs up while the door waits for a key, and nothing reads the line after
// that wait: the wait's own look must end the carrier, and the dead line must not end
// every later wait at once.
TEST(LinuxPlatformLine, HangUpSeenByTheWaitDropsTheCarrierAndLaterWaitsSleep) {
  struct Case {
    const char* name;
    LineEnds (*connect)();
  };
  for (const Case& c : {Case{"telnet on a local socket", telnet_on_local_socket},
                        Case{"telnet on TCP", telnet_on_tcp},
                        Case{"serial on a pseudo-terminal", serial_on_pty}}) {
    SCOPED_TRACE(c.name);
    LineEnds ends = c.connect();
    ASSERT_GE(ends.door, 0);
    LinuxPlatform platform(".", SysopConsole::none());
    platform.open_serial(ends.description, ends.source);
    ASSERT_NE(platform.port_in(1022) & modem_register::carrier, 0);

    std::thread caller([&ends] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::close(ends.caller);
    });
    const auto wait_began = Clock::now();
    platform.time_of_day();
    platform.wait({.caller_input = true, .line_status = true, .seconds = 3});
    caller.join();
    EXPECT_LT(Clock::now() - wait_began, std::chrono::milliseconds(1500));
    EXPECT_EQ(platform.port_in(1022) & modem_register::carrier, 0);  // carrier gone

    // Each of these waits lasts to the next second, but for one that may end at once to
    // report the hang-up: a dead line that ended them all at once would reach the cap.
    int waits = 0;
    const auto stop_at = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < stop_at && waits < 100) {
      platform.time_of_day();
      platform.wait({.caller_input = true, .line_status = true, .seconds = 1});
      ++waits;
    }
    EXPECT_LE(waits, 4);
    EXPECT_EQ(platform.port_in(1022) & modem_register::carrier, 0);
    platform.close_serial();
    ::close(ends.door);
  }
}

// The caller types and hangs up at once, while the door waits: corked, the keys and the
// end of the stream arrive in one segment, so the wait sees both together. The keys are
// still read, and only then is the carrier gone.
TEST(LinuxPlatformLine, KeysSentJustBeforeAHangUpAreReadFirst) {
  LineEnds ends = telnet_on_tcp();
  ASSERT_GE(ends.door, 0);
  LinuxPlatform platform(".", SysopConsole::none());
  platform.open_serial(ends.description, ends.source);
  const int cork = 1;
  ASSERT_EQ(::setsockopt(ends.caller, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork), 0);
  std::thread caller([&ends] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(ends.caller, "5!", 2), 2);
    ::close(ends.caller);
  });
  platform.time_of_day();
  platform.wait({.caller_input = true, .line_status = true, .seconds = 3});
  caller.join();
  EXPECT_NE(platform.port_in(1022) & modem_register::carrier, 0);
  ASSERT_EQ(platform.serial_waiting(), 2);
  EXPECT_EQ(platform.serial_read(), '5');
  EXPECT_EQ(platform.serial_read(), '!');
  EXPECT_EQ(platform.serial_waiting(), 0);
  EXPECT_EQ(platform.port_in(1022) & modem_register::carrier, 0);
  platform.close_serial();
  ::close(ends.door);
}

// A caller's key sequence that is half there: the wait for the caller sleeps until the
// rest comes, or until it is overdue, when a lone ESC is read as the ESC key.
TEST_F(LinuxPlatformTest, WaitWithAHalfKeySequenceSleepsUntilTheRestOrItsTime) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  platform.open_serial("COM1:2400,N,8,1,CS,DS,CD",
                       {LineSource::Kind::telnet_socket, sockets[0]});
  const auto send = [&](std::string_view bytes) {
    ASSERT_EQ(::write(sockets[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  };
  const Platform::WakeOn for_the_caller{.caller_input = true, .seconds = 5};
  platform.time_of_day();

  send("\x1b[");
  EXPECT_EQ(platform.serial_waiting(), 0);
  auto started = Clock::now();
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    send("C");
  });
  platform.wait(for_the_caller);
  rest.join();
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(30));
  EXPECT_EQ(platform.serial_waiting(), 1);
  EXPECT_EQ(platform.serial_read(), '6');

  // The lone ESC's time runs from when the door first sees it, so the
  // measure starts before the byte is sent.
  started = Clock::now();
  send("\x1b");
  EXPECT_EQ(platform.serial_waiting(), 0);
  const double cpu_before = cpu_seconds();
  int waits = 0;
  while (platform.serial_waiting() == 0 && Clock::now() - started < std::chrono::seconds(2)) {
    platform.wait(for_the_caller);
    ++waits;
  }
  const auto took = Clock::now() - started;
  EXPECT_EQ(platform.serial_read(), '\x1b');
  EXPECT_GE(took, std::chrono::milliseconds(CallerKeys::lone_escape_milliseconds));
  EXPECT_LT(took, std::chrono::milliseconds(CallerKeys::lone_escape_milliseconds + 400));
  EXPECT_LE(waits, 2) << "slept until the ESC was overdue";
  EXPECT_LT(cpu_seconds() - cpu_before, 0.05);
  platform.close_serial();
  ::close(sockets[0]);
  ::close(sockets[1]);
}

TEST_F(LinuxPlatformTest, RunShellRunsTheSysopsShellAndWaitsForIt) {
  const fs::path directory = fs::temp_directory_path() / ("korvane-shell-" +
                                                          std::to_string(::getpid()));
  fs::create_directories(directory);
  const fs::path shell = directory / "shell.sh";
  const fs::path mark = directory / "ran";
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\nsleep 0.2\ngrep SigIgn /proc/$$/status > '" << mark.string() << "'\n";
  }
  fs::permissions(shell, fs::perms::owner_all);
  const char* saved = std::getenv("SHELL");
  const std::string saved_shell = saved ? saved : "";
  ::setenv("SHELL", shell.c_str(), 1);
  platform.run_shell();
  if (saved)
    ::setenv("SHELL", saved_shell.c_str(), 1);
  else
    ::unsetenv("SHELL");
  EXPECT_TRUE(fs::exists(mark));  // run_shell returned only after the shell finished
  // The shell starts with none of the signals the door ignores ignored.
  const std::string ignored = read_whole_file(mark);
  ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
  const unsigned long long mask = std::stoull(ignored.substr(7), nullptr, 16);
  for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTTOU, SIGXFSZ})
    EXPECT_EQ(mask & (1ULL << (s - 1)), 0u) << "signal " << s << " ignored in the shell";
  fs::remove_all(directory);
}

// The machine's end leaves the exit to main: it unwinds with the status. The child exits
// with a status only the catch can give.
TEST_F(LinuxPlatformTest, EndProcessUnwindsWithTheStatus) {
  EXPECT_EXIT(
      {
        try {
          platform.end_process(5);
        } catch (const ProcessEnded& ended) {
          std::_Exit(100 + ended.status);
        }
      },
      ::testing::ExitedWithCode(105), "");
}

}  // namespace
}  // namespace korvane
