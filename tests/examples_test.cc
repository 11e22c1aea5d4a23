// The shipped examples, run the way they start the door: the shared configuration file
// with each sample drop file, and the scripts for Mystic, Talisman and a telnet
// super-server. The caller must reach the title screen with nothing in REPORT.ERR, and
// the game's files must land in the door's folder, not in the folder the BBS runs from.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/cp437.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr auto limit = std::chrono::seconds(30);

const fs::path examples = fs::path(KORVANE_SOURCE_DIR) / "examples";
const fs::path door_sys_sample = examples / "nodes" / "node1" / "DOOR.SYS";
const fs::path door32_sys_sample = examples / "nodes" / "node2" / "DOOR32.SYS";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// What a folder holds.
std::vector<fs::path> folders_in(const fs::path& folder) {
  return {fs::directory_iterator(folder), fs::directory_iterator()};
}

// The door's folder as the examples lay it out: the shared configuration file in it.
struct DoorFolder : TempDirectory {
  DoorFolder() { fs::copy_file(examples / "korvane.cfg", path / "korvane.cfg"); }
  bool reported() const { return fs::exists(path / "REPORT.ERR"); }
};

// How a program is started: its path, arguments, working folder and the environment
// variables to set (a value) or remove (none).
struct Start {
  fs::path program;
  std::vector<std::string> arguments;
  fs::path directory;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
};

// A program with the caller on its standard input and output: either a pseudo-terminal
// (a BBS that runs doors on standard I/O) or one end of a stream socket pair (a
// super-server; the test holds the other end, as socat or systemd would).
class Caller {
 public:
  enum class Line { terminal, socket };

  Caller(Line line, const Start& start, const fs::path& error_log = "/dev/null") {
    if (line == Line::terminal) {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      pid_ = ::forkpty(&end_, nullptr, nullptr, &size);
      if (pid_ == 0) run(start);
      return;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int log = ::open(error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (::dup2(ends[1], 0) < 0 || ::dup2(ends[1], 1) < 0 || log < 0 || ::dup2(log, 2) < 0)
        ::_exit(126);
      if (ends[1] > 2) ::close(ends[1]);
      if (log > 2) ::close(log);
      run(start);
    }
    ::close(ends[1]);
    end_ = ends[0];
  }
  ~Caller() {
    if (pid_ > 0 && !exited_) {
      ::kill(-pid_, SIGKILL);  // the whole session: a script and the door it started
      ::kill(pid_, SIGKILL);   // in case it has not made its session yet
      ::waitpid(pid_, nullptr, 0);
    }
    if (end_ >= 0) ::close(end_);
  }

  bool started() const { return pid_ > 0 && end_ >= 0; }

  // Reads what the program sends until text has arrived; false when it does not in time.
  bool wait_for(const std::string& text) {
    const auto deadline = Clock::now() + limit;
    while (!contains(received, text)) {
      if (Clock::now() > deadline || !read_some(50)) return false;
    }
    return true;
  }
  // What arrived up to and including the first text.
  std::string up_to(const std::string& text) const {
    const std::size_t at = received.find(text);
    return at == std::string::npos ? "" : received.substr(0, at + text.size());
  }

  void send(const std::string& keys) {
    if (::write(end_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      received += "[send failed]";
  }

  // Closes the caller's end, as a BBS or socat does when the caller hangs up.
  void hang_up() {
    ::close(end_);
    end_ = -1;
  }

  // The program's wait status, or -1 when it has not ended in time.
  int wait_for_exit(std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (!exited_ && Clock::now() < deadline) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_)
        exited_ = true;
      else if (end_ < 0 || !read_some(5))
        ::usleep(5'000);
    }
    return exited_ ? status_ : -1;
  }

  std::string received;

 private:
  [[noreturn]] static void run(const Start& start) {
    ::setenv("TERM", "xterm-256color", 1);
    for (const auto& [name, value] : start.environment) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    if (::chdir(start.directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
    for (const auto& a : start.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(start.program.c_str(), argv.data());
    ::_exit(127);
  }

  // One read of what is there within the wait; false at the end of the line.
  bool read_some(int wait_ms) {
    pollfd watched{end_, POLLIN, 0};
    if (::poll(&watched, 1, wait_ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(end_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int end_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

const std::string title_end = "continue...";

// From the title into a new player's fleet placement, where the player file exists.
bool enter_the_game(Caller& caller, const std::string& enter) {
  if (!caller.wait_for(title_end)) return false;
  caller.send(enter);
  return caller.wait_for("Please Position Your");
}

// What a caller on standard I/O gets up to the end of the title with --stdio and the
// sample DOOR.SYS: the bytes every script for a standard-I/O BBS must give as well. A door
// started without --stdio would show its local console on that terminal instead.
std::string stdio_option_title() {
  DoorFolder folder;
  Caller caller(Caller::Line::terminal,
                {KORVANE_BINARY,
                 {"--stdio", "--drop-file", door_sys_sample.string(), "korvane.cfg"},
                 folder.path});
  caller.wait_for(title_end);
  return caller.up_to(title_end);
}

// What a caller on a socket gets up to the end of the title with --socket 0 and the
// sample DOOR32.SYS: the bytes every socket example must give as well.
std::string socket_option_title() {
  DoorFolder folder;
  Caller caller(Caller::Line::socket,
                {KORVANE_BINARY,
                 {"--socket", "0", "--drop-file", door32_sys_sample.string(), "korvane.cfg"},
                 folder.path});
  caller.wait_for(title_end);
  return caller.up_to(title_end);
}

TEST(Examples, SharedConfigurationIsTenCrLfLines) {
  const std::string text = read_bytes(examples / "korvane.cfg");
  const std::vector<std::string> lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), 10u) << text;
  std::size_t length = 0;
  for (const auto& line : lines) {
    EXPECT_FALSE(contains(line, "\n")) << line;
    length += line.size() + 2;
  }
  EXPECT_EQ(length, text.size()) << "text after the last CR LF";
}

// Synchronet and ENiGMA½ start the door itself in its folder with --stdio and the node's
// DOOR.SYS (LF-only lines, COM1:) on a pseudo-terminal.
TEST(Examples, DoorSysOnStandardIoAsSynchronetAndEnigmaStartIt) {
  DoorFolder folder;
  Caller caller(Caller::Line::terminal,
                {KORVANE_BINARY,
                 {"--stdio", "--drop-file", door_sys_sample.string(), "korvane.cfg"},
                 folder.path});
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  EXPECT_TRUE(contains(caller.received, "Please Thank YOUR NAME")) << caller.received;
  // Code page 437 box drawing, as callers' terminals expect: the local console would
  // send UTF-8 instead.
  EXPECT_TRUE(contains(caller.received, "\xc9\xcd\xcd\xcd\xcb")) << caller.received;
  ASSERT_TRUE(enter_the_game(caller, "\r")) << caller.received;
  EXPECT_TRUE(fs::exists(folder.path / "KORVANE.PLR"));
  EXPECT_FALSE(folder.reported()) << read_bytes(folder.path / "REPORT.ERR");
}

// The sample DOOR32.SYS names comm type 2 on handle 0: the socket on standard input, as a
// super-server hands it over. The caller gets the same bytes as with --socket 0.
TEST(Examples, Door32SysNamesTheSocketOnStandardInput) {
  const std::string expected = socket_option_title();
  ASSERT_FALSE(expected.empty());
  DoorFolder folder;
  const fs::path errors = folder.path / "stderr.txt";
  Caller caller(Caller::Line::socket,
                {KORVANE_BINARY, {"--drop-file", door32_sys_sample.string(), "korvane.cfg"},
                 folder.path},
                errors);
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received << read_bytes(errors);
  EXPECT_EQ(caller.up_to(title_end), expected);
  EXPECT_FALSE(folder.reported()) << read_bytes(folder.path / "REPORT.ERR");
}

// The telnet wrapper started from a folder other than the door's, with its temporary
// folder there; the environment names the door and the connection's details.
struct TelnetWrapper {
  using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
  TelnetWrapper() { fs::create_directory(temporary); }

  Start start(const Environment& connection) const {
    Environment environment = {{"KORVANE_HOME", folder.path.string()},
                               {"KORVANE_BIN", KORVANE_BINARY},
                               {"TMPDIR", temporary.string()},
                               {"KORVANE_CHARSET", std::nullopt}};
    environment.insert(environment.end(), connection.begin(), connection.end());
    return {examples / "telnet" / "korvane-telnet.sh", {}, elsewhere.path, environment};
  }
  // The DOOR32.SYS lines of the one connection's folder (none when there is not one).
  std::vector<std::string> drop_file() const {
    const std::vector<fs::path> nodes = folders_in(temporary);
    if (nodes.size() != 1) return {};
    return crlf_lines(read_bytes(nodes[0] / "DOOR32.SYS"));
  }

  DoorFolder folder;
  TempDirectory elsewhere;
  fs::path temporary = elsewhere.path / "tmp";
};

// The telnet wrapper as socat starts it: the connection on standard input and output,
// SOCAT_PEERADDR set, run from another folder.
TEST(Examples, TelnetWrapperWritesDoor32SysAndRemovesItAfterTheVisit) {
  const std::string expected = socket_option_title();
  ASSERT_FALSE(expected.empty());
  TelnetWrapper wrapper;
  DoorFolder& folder = wrapper.folder;
  const fs::path errors = wrapper.elsewhere.path / "stderr.txt";
  Caller caller(Caller::Line::socket,
                wrapper.start({{"SOCAT_PEERADDR", "127.0.0.1"},
                               {"REMOTE_ADDR", std::nullopt},
                               {"KORVANE_CALLER", std::nullopt},
                               {"KORVANE_MINUTES", std::nullopt}}),
                errors);
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received << read_bytes(errors);
  // The wrapper asks the client for the options a BBS would have negotiated: WILL ECHO,
  // WILL SUPPRESS-GO-AHEAD, DO SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY. The door's
  // bytes follow unchanged.
  const std::string negotiation =
      "\xff\xfb\x01" "\xff\xfb\x03" "\xff\xfd\x03" "\xff\xfb\x00" "\xff\xfd\x00"s;
  EXPECT_EQ(caller.up_to(title_end), negotiation + expected);

  // One folder for this connection, holding its DOOR32.SYS.
  const std::vector<std::string> drop = wrapper.drop_file();
  ASSERT_EQ(drop.size(), 11u);
  EXPECT_EQ(drop[0], "2");   // telnet
  EXPECT_EQ(drop[1], "0");   // on standard input
  EXPECT_EQ(drop[8], "60");  // minutes
  EXPECT_EQ(drop[5], drop[6]);
  ASSERT_TRUE(drop[6].starts_with("Guest ")) << drop[6];
  EXPECT_NE(drop[6].find_first_of("0123456789"), std::string::npos) << drop[6];
  EXPECT_FALSE(contains(drop[6], "127")) << "the name shows the caller's address";

  // The client's answers (DO ECHO, DO and WILL SUPPRESS-GO-AHEAD, DO and WILL BINARY)
  // are no keys; Enter is.
  caller.send("\xff\xfd\x01" "\xff\xfd\x03" "\xff\xfb\x03" "\xff\xfd\x00" "\xff\xfb\x00"s);
  ASSERT_TRUE(enter_the_game(caller, "\r\n")) << caller.received;
  EXPECT_TRUE(fs::exists(folder.path / "KORVANE.PLR"));
  EXPECT_FALSE(fs::exists(wrapper.elsewhere.path / "KORVANE.PLR"));

  caller.hang_up();
  const int status = caller.wait_for_exit(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 4);  // carrier lost, passed on by the wrapper
  EXPECT_TRUE(fs::is_empty(wrapper.temporary));
  EXPECT_FALSE(folder.reported()) << read_bytes(folder.path / "REPORT.ERR");
}

// A front end that has logged the caller in names the player; control characters cannot
// add lines to the drop file.
TEST(Examples, TelnetWrapperTakesTheNameAFrontEndGives) {
  TelnetWrapper wrapper;
  Caller caller(Caller::Line::socket, wrapper.start({{"REMOTE_ADDR", "::ffff:192.0.2.7"},
                                                     {"SOCAT_PEERADDR", std::nullopt},
                                                     {"KORVANE_CALLER", "Tess\r\n999\r\nTyler"},
                                                     {"KORVANE_MINUTES", "15"}}));
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  const std::vector<std::string> drop = wrapper.drop_file();
  ASSERT_EQ(drop.size(), 11u);
  EXPECT_EQ(drop[6], "Tess999Tyler");
  EXPECT_EQ(drop[8], "15");
}

// A caller whose terminal speaks UTF-8 gets the title's characters in UTF-8, and
// ESC [2J ESC [H after the form feed that clears the screen.
TEST(Examples, TelnetWrapperPassesOnTheCallersCharset) {
  const std::string expected = socket_option_title();
  ASSERT_FALSE(expected.empty());
  TelnetWrapper wrapper;
  Caller caller(Caller::Line::socket, wrapper.start({{"KORVANE_CHARSET", "utf-8"}}));
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  const std::string title = caller.up_to(title_end);
  // After the wrapper's telnet negotiation, the door's first byte clears the screen.
  const std::size_t door_start = title.find('\f');
  ASSERT_NE(door_start, std::string::npos) << title;
  EXPECT_EQ(korvane::cp437(title.substr(door_start)),
            std::string(expected).insert(1, "\x1b[2J\x1b[H"));
  EXPECT_NE(title.substr(door_start), expected);
}

// Mystic on Linux: menu command DG runs the script with %P, the node's temporary folder
// (ending in a slash) where Mystic wrote DOOR.SYS; Mystic's own folder is the current one.
TEST(Examples, MysticScriptRunsTheDoorInItsFolder) {
  DoorFolder folder;
  TempDirectory mystic;
  const fs::path node_temp = mystic.path / "temp1";
  fs::create_directory(node_temp);
  fs::copy_file(door_sys_sample, node_temp / "DOOR.SYS");
  Caller caller(Caller::Line::terminal,
                {examples / "mystic" / "korvane-mystic.sh",
                 {node_temp.string() + "/"},
                 mystic.path,
                 {{"KORVANE_HOME", folder.path.string()}, {"KORVANE_BIN", KORVANE_BINARY}}});
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  EXPECT_EQ(caller.up_to(title_end), stdio_option_title());
  ASSERT_TRUE(enter_the_game(caller, "\r")) << caller.received;
  EXPECT_TRUE(fs::exists(folder.path / "KORVANE.PLR"));
  EXPECT_FALSE(fs::exists(mystic.path / "KORVANE.PLR"));
  EXPECT_FALSE(folder.reported()) << read_bytes(folder.path / "REPORT.ERR");
}

// Talisman on Linux: a RUNDOOR item runs the script from Talisman's folder with the node
// number; the drop file is temp/NODE/door.sys there.
TEST(Examples, TalismanScriptFindsTheNodesDropFile) {
  DoorFolder folder;
  TempDirectory talisman;
  fs::create_directories(talisman.path / "temp" / "3");
  fs::copy_file(door_sys_sample, talisman.path / "temp" / "3" / "door.sys");
  Caller caller(Caller::Line::terminal,
                {examples / "talisman" / "korvane-talisman.sh",
                 {"3"},
                 talisman.path,
                 {{"KORVANE_HOME", folder.path.string()},
                  {"KORVANE_BIN", KORVANE_BINARY},
                  {"TALISMAN_TEMP", std::nullopt}}});
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  EXPECT_EQ(caller.up_to(title_end), stdio_option_title());
  ASSERT_TRUE(enter_the_game(caller, "\r")) << caller.received;
  EXPECT_TRUE(fs::exists(folder.path / "KORVANE.PLR"));
  EXPECT_FALSE(fs::exists(talisman.path / "KORVANE.PLR"));
  EXPECT_FALSE(folder.reported()) << read_bytes(folder.path / "REPORT.ERR");
}

}  // namespace
