// Runs the real door binary in a pseudo-terminal: its command line, and the terminal it
// leaves behind when it is told to stop.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch directory, removed afterwards.
struct TempDirectory {
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvane-e2e-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDirectory() { fs::remove_all(path); }
  fs::path path;
};

// The door running on the slave side of a pseudo-terminal of 25 rows and 80 columns.
class DoorInTerminal {
 public:
  DoorInTerminal(const std::vector<std::string>& arguments, const fs::path& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(KORVANE_BINARY)};
      for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KORVANE_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~DoorInTerminal() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Reads output until the condition holds or the deadline passes; true if it held.
  bool read_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd watched{master_, POLLIN, 0};
      const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long>(left.count(), 50)));
      if (ready > 0) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
        if (n <= 0) reap(left);  // the slave side is closed: the door has ended
      } else {
        reap(std::chrono::milliseconds(0));
      }
    }
    return true;
  }

  // Reads everything until the door has ended; its wait status, or -1 on time-out.
  int finish(std::chrono::milliseconds limit) {
    read_until([&] { return exited_ && drained_; }, limit);
    return exited_ ? status_ : -1;
  }

  termios terminal_settings() const {
    termios settings{};
    ::tcgetattr(master_, &settings);
    return settings;
  }

  void signal(int signal_number) { ::kill(pid_, signal_number); }

  std::string output;

 private:
  void reap(std::chrono::milliseconds) {
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (exited_) {
      // Whatever is still buffered on the master side belongs to the output.
      pollfd watched{master_, POLLIN, 0};
      while (::poll(&watched, 1, 0) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
      }
      drained_ = true;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = 0;
  bool exited_ = false;
  bool drained_ = false;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

constexpr auto limit = std::chrono::seconds(20);

TEST(DoorProcess, HelpAndVersionPrintAndSucceed) {
  struct Case {
    std::string option;
    std::string expected;
  };
  const Case cases[] = {
      {"--help", "Usage: korvane [OPTIONS] CONFIG|LOCAL"},
      {"--version", "Korvane V1.0c\r\n"},
  };
  for (const auto& c : cases) {
    TempDirectory directory;
    DoorInTerminal door({c.option}, directory.path);
    ASSERT_TRUE(door.started());
    const int status = door.finish(limit);
    ASSERT_TRUE(WIFEXITED(status)) << c.option << " status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.option;
    EXPECT_TRUE(contains(door.output, c.expected)) << door.output;
    EXPECT_TRUE(fs::is_empty(directory.path)) << c.option;
  }
}

TEST(DoorProcess, UnknownOptionIsAUsageErrorThatTouchesNoFile) {
  TempDirectory directory;
  DoorInTerminal door({"--colour", "LOCAL"}, directory.path);
  ASSERT_TRUE(door.started());
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(contains(door.output, "unknown option '--colour'")) << door.output;
  EXPECT_TRUE(contains(door.output, "Usage: korvane")) << door.output;
  EXPECT_TRUE(fs::is_empty(directory.path));
}

// The door takes the terminal into its own mode; SIGTERM must give it back as it was.
TEST(DoorProcess, TerminalIsRestoredAfterSigterm) {
  TempDirectory directory;
  fs::copy(fs::path(KORVANE_SOURCE_DIR) / "demo", directory.path,
           fs::copy_options::recursive);
  DoorInTerminal door({"LOCAL"}, directory.path);
  ASSERT_TRUE(door.started());
  const termios before = door.terminal_settings();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);

  const bool taken = door.read_until(
      [&] { return (door.terminal_settings().c_lflag & (ICANON | ECHO)) == 0; }, limit);
  ASSERT_TRUE(taken) << "the door never took the terminal: " << door.output;
  // Let it draw its first screen and settle in a wait.
  door.read_until([] { return false; }, std::chrono::milliseconds(500));

  door.signal(SIGTERM);
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const termios after = door.terminal_settings();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  const std::string reset = "\x1b[r\x1b[0m\x1b[?25h";
  ASSERT_GE(door.output.size(), reset.size());
  EXPECT_EQ(door.output.substr(door.output.size() - reset.size()), reset);
  // The alternate screen, if the door entered it, is left again.
  if (contains(door.output, "\x1b[?1049h")) {
    EXPECT_TRUE(contains(door.output, "\x1b[?1049l"));
  }
}

}  // namespace
