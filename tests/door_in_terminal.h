// Runs the real door binary on the slave side of a pseudo-terminal, for end-to-end tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"
#include "testing/time_limit.h"
#include "testing/wait_for_bytes.h"
#include "testing/whole_file.h"

namespace korvane::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch directory, removed afterwards.
struct TempDirectory {
  ScratchDirectory scratch;
  fs::path path{scratch.path()};
};

// A scratch demo folder with the configuration files that the repository ships (LOCAL and
// node2/KORVANE.CFG), without the game that ./play.sh leaves in demo/.
struct DemoDirectory : TempDirectory {
  DemoDirectory() {
    const fs::path demo = fs::path(KORVANE_SOURCE_DIR) / "demo";
    fs::copy_file(demo / "LOCAL", path / "LOCAL");
    fs::create_directory(path / "node2");
    fs::copy_file(demo / "node2" / "KORVANE.CFG", path / "node2" / "KORVANE.CFG");
  }
};

// How the door's terminal and standard error are set up.
struct TerminalSetup {
  unsigned short rows = 25, columns = 80;
  fs::path standard_error;  // a file for standard error; empty: the terminal
  // The largest file the door may write, in bytes (RLIMIT_FSIZE); negative: no limit.
  long long file_size_limit = -1;
  // A program that runs the door (a tracer), with its arguments before the door's path;
  // empty: the door runs itself.
  std::vector<std::string> run_under = {};

  static TerminalSetup of_size(unsigned short rows, unsigned short columns) {
    return {rows, columns, {}, -1, {}};
  }
  static TerminalSetup with_standard_error(fs::path file) {
    return {25, 80, std::move(file), -1, {}};
  }
};

// The door running on the slave side of a pseudo-terminal, 80 columns by 25 rows unless
// the setup says otherwise.
class DoorInTerminal {
 public:
  // The environment gets TERM=xterm-256color and the given variables.
  DoorInTerminal(const std::vector<std::string>& arguments, const fs::path& directory,
                 const std::vector<std::pair<std::string, std::string>>& environment = {},
                 const TerminalSetup& setup = {}) {
    winsize size{};
    size.ws_row = setup.rows;
    size.ws_col = setup.columns;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      if (!setup.standard_error.empty()) {
        const int error_file = ::open(setup.standard_error.c_str(), O_WRONLY | O_CREAT, 0600);
        if (error_file < 0 || ::dup2(error_file, STDERR_FILENO) < 0) ::_exit(125);
        ::close(error_file);
      }
      if (setup.file_size_limit >= 0) {
        // As a service manager starts it: the signal at the limit as the kernel sends it.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                           static_cast<rlim_t>(setup.file_size_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(124);
      }
      std::vector<char*> argv;
      for (const auto& a : setup.run_under) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(const_cast<char*>(KORVANE_BINARY));
      for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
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
    return wait_until(
        condition,
        [&](std::chrono::milliseconds wait) {
          // Nothing read, or the slave side closed (the door has ended): look for its end.
          if (read_some(master_, output, wait) != Read::bytes) reap();
          return true;
        },
        limit);
  }

  // Reads everything until the door has ended; its wait status, or -1 on time-out.
  int finish(std::chrono::milliseconds limit) {
    read_until([&] { return exited_ && drained_; }, limit);
    return exited_ ? status_ : -1;
  }

  // Leaves the game through the top ten ("!" at the opponent list or the grid, Enter at
  // the top ten's pause) and reads until the door has ended; its wait status, or -1 when
  // the top ten or the end did not come in time.
  int leave_through_top_ten(std::chrono::milliseconds limit) {
    type("!");
    if (!read_until_seen("Venmark", 1, limit)) return -1;
    type("\r");
    return finish(limit);
  }

  termios terminal_settings() const {
    termios settings{};
    ::tcgetattr(master_, &settings);
    return settings;
  }

  void signal(int signal_number) { ::kill(pid_, signal_number); }

  // Gives the terminal a new size; the kernel tells the door with SIGWINCH.
  void resize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) output += "[resize failed]";
  }

  // Closes the terminal's other side, as a BBS does when its caller hangs up.
  void hang_up() {
    ::close(master_);
    master_ = -1;
  }

  // Waits for the door to end without reading its terminal; its wait status, or -1.
  int wait_for_exit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!exited_ && Clock::now() < deadline) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
      else ::usleep(5'000);
    }
    return exited_ ? status_ : -1;
  }

  // Types keys on the terminal, as the sysop would.
  void type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) < 0) output += "[write failed]";
  }

  // Reads until the output holds text at least `count` times.
  bool read_until_seen(const std::string& text, int count, std::chrono::milliseconds limit) {
    return read_until([&] { return occurrences(text) >= count; }, limit);
  }
  int occurrences(const std::string& text) const {
    int n = 0;
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
  }

  std::string output;

 private:
  void reap() {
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

// A second pseudo-terminal: the test holds its master, and the door opens its slave by
// name, as a COM port (the test plays the caller) or as the sysop's terminal.
struct SecondTerminal {
  SecondTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, name, nullptr, &size) != 0) return;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The door must not inherit the test's end, or hanging it up would not reach it.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  ~SecondTerminal() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  SecondTerminal(const SecondTerminal&) = delete;
  SecondTerminal& operator=(const SecondTerminal&) = delete;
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
  int slave = -1;  // kept open so that the test's end never reads as hung up
  char name[256] = {};
  std::string received;
};

// Writes a text file of lines, each followed by line_end.
inline void write_lines(const fs::path& path, const std::vector<std::string>& lines,
                        const std::string& line_end = "\r\n") {
  std::ofstream out(path, std::ios::binary);
  for (const auto& line : lines) out << line << line_end;
}

using korvane::read_whole_file;

// The twenty lines of a DOOR.SYS: port (line 1), rate (2), name (10), minutes (19) and
// graphics (20); the other lines are empty.
inline std::vector<std::string> door_sys_lines(const std::string& port, const std::string& rate,
                                               const std::string& name,
                                               const std::string& minutes = "30",
                                               const std::string& graphics = "GR") {
  std::vector<std::string> lines(20, "");
  lines[0] = port;
  lines[1] = rate;
  lines[9] = name;
  lines[18] = minutes;
  lines[19] = graphics;
  return lines;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A remote visit on a serial line: a demo directory with NODE1.CFG and a DOOR.SYS that
// puts Carla Caller on COM1 with the minutes given, COM1 the slave of a second
// pseudo-terminal on whose master the test plays the caller, and the door started on its
// own terminal, the sysop's console.
struct CallerOnComOne {
  explicit CallerOnComOne(const std::string& minutes = "30");

  // Reads the door's terminal and the caller's line until the caller has seen text.
  bool caller_sees(const std::string& text,
                   std::chrono::milliseconds limit = time_limit) {
    return door->read_until(
        [&] {
          caller.drain();
          return contains(caller.received, text);
        },
        limit);
  }

  DemoDirectory directory;
  SecondTerminal caller;
  std::unique_ptr<DoorInTerminal> door;
};

inline CallerOnComOne::CallerOnComOne(const std::string& minutes) {
  write_lines(directory.path / "NODE1.CFG", {"Demo Sysop", "Korvane Demo BBS", "3", ".", "NO",
                                             ".", "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  write_lines(directory.path / "DOOR.SYS",
              door_sys_lines("COM1:", "2400", "Carla Caller", minutes));
  door = std::make_unique<DoorInTerminal>(
      std::vector<std::string>{"--port", std::string("COM1=") + caller.name, "node1.cfg"},
      directory.path);
}

}  // namespace korvane::testing
