// The shipped examples, run the way they start the door: the shared configuration file
// with each sample drop file, the command line or menu entry of each BBS package run with
// what that package puts in for its codes (the path of the drop file it has just written,
// the node's folder, the node number), and the scripts for Mystic, Talisman and a telnet
// super-server. The caller must reach the title screen with nothing in REPORT.ERR, and
// the game's files must land in the door's folder, not in the folder the BBS runs from.
// Each set-up in README.md must be the one its example gives.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>

#include "platform/cp437.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
using namespace std::string_literals;
namespace fs = std::filesystem;

const fs::path examples = fs::path(KORVANE_SOURCE_DIR) / "examples";
const fs::path door_sys_sample = examples / "nodes" / "node1" / "DOOR.SYS";
const fs::path door32_sys_sample = examples / "nodes" / "node2" / "DOOR32.SYS";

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
  using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
  fs::path program;
  std::vector<std::string> arguments;
  fs::path directory;
  Environment environment = {};
};

// A program with the caller on its standard input and output: either a pseudo-terminal
// (a BBS that runs doors on standard I/O) or one end of a stream socket pair (a
// super-server; the test holds the other end, as socat or systemd would).
class Caller {
 public:
  enum class Line { terminal, socket };

  // On a terminal, standard error is the terminal too unless an error log is named (a BBS
  // that logs what its doors write there); on a socket it is the error log.
  Caller(Line line, const Start& start, const fs::path& error_log = "/dev/null") {
    if (line == Line::terminal) {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      pid_ = ::forkpty(&end_, nullptr, nullptr, &size);
      if (pid_ == 0) {
        if (error_log != "/dev/null") {
          const int log = ::open(error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (log < 0 || ::dup2(log, 2) < 0) ::_exit(126);
          if (log > 2) ::close(log);
        }
        run(start);
      }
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
    return wait_until([&] { return contains(received, text); },
                      [&](auto wait) { return read_some(static_cast<int>(wait.count())); });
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

  // Sends the program a signal, as a BBS does when the caller hangs up while it keeps the
  // line open.
  void signal(int number) const { ::kill(pid_, number); }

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
    return korvane::testing::read_some(end_, received, std::chrono::milliseconds(wait_ms)) !=
           Read::ended;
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

// A visit on standard I/O as a BBS package starts it: the caller must get what a caller of
// --stdio with the sample DOOR.SYS gets, and reach the fleet placement, with the player
// file in the door's folder and none in the folder the BBS runs from.
void expect_a_visit_like_stdio(Caller& caller, const DoorFolder& folder,
                               const fs::path& bbs_folder, const std::string& expected) {
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
  EXPECT_EQ(caller.up_to(title_end), expected);
  ASSERT_TRUE(enter_the_game(caller, "\r")) << caller.received;
  EXPECT_TRUE(fs::exists(folder.path / "KORVANE.PLR"));
  EXPECT_FALSE(fs::exists(bbs_folder / "KORVANE.PLR"));
  EXPECT_FALSE(folder.reported()) << read_whole_file(folder.path / "REPORT.ERR");
}

// The settings an example file lists, in blocks of lines "  Name   value" (two blanks in
// front, two or more between the name and the value); other lines end a block.
using Settings = std::map<std::string, std::string>;
std::vector<Settings> setting_blocks(const fs::path& file) {
  static const std::regex setting(R"(^  (\S.*?)  +(\S.*)$)");
  std::vector<Settings> blocks;
  bool in_block = false;
  std::istringstream text(read_whole_file(file));
  for (std::string line; std::getline(text, line);) {
    std::smatch match;
    const bool is_setting = std::regex_match(line, match, setting);
    if (is_setting && !in_block) blocks.emplace_back();
    if (is_setting) blocks.back()[match[1]] = match[2];
    in_block = is_setting;
  }
  return blocks;
}

// The first group of the first match of pattern in text, or "".
std::string first_match(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

// A command line split at each blank, as the BBS packages below split one that they run
// without a shell.
std::vector<std::string> split_at_blanks(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t blank; (blank = line.find(' ', start)) != std::string::npos;
       start = blank + 1)
    words.push_back(line.substr(start, blank - start));
  words.push_back(line.substr(start));
  return words;
}

// What a path under /opt/korvane, the folder the set-ups install into, is here: the door,
// or the script of that name in examples/.
fs::path installed(const std::string& path) {
  const std::string folder = "/opt/korvane/";
  if (!path.starts_with(folder)) {
    ADD_FAILURE() << path << " is not in " << folder;
    return path;
  }
  const std::string name = path.substr(folder.size());
  if (name == "korvane") return KORVANE_BINARY;
  for (const char* package : {"mystic", "talisman", "telnet"})
    if (fs::exists(examples / package / name)) return examples / package / name;
  ADD_FAILURE() << path << " is nothing that the examples install";
  return path;
}

// A program started from a command line: its program installed here, its arguments.
Start started_from(const std::vector<std::string>& command_line, const fs::path& directory,
                   const Start::Environment& environment = {}) {
  return {installed(command_line.at(0)),
          {command_line.begin() + 1, command_line.end()},
          directory,
          environment};
}

// Synchronet 3.2x on Linux (not run here). From its source (SynchronetBBS/sbbs,
// src/sbbs3/xtrn_sec.cpp and the configuration loader):
// - sbbs_t::xtrndat writes DOOR.SYS into the node's folder for both DOOR.SYS types, lines
//   ending in LF alone for a native program, line 1 COM1: for a remote caller (every node
//   has COM port 1); the 31-line type writes 21 empty lines after line 31, the 52-line
//   type lines 32 to 52.
// - sbbs_t::exec_xtrn names the file that %f stands for by a switch on the type: the
//   52-line type is DOOR.SYS, and the 31-line type has no case, so it falls to the
//   default, XTRN.DAT, a file that is not there. A Synchronet 3.22 built to try it did
//   the same.
// From its documentation and that trial: %n is the node's folder, ending in a slash, and
// %% a percent sign; a native program run without a shell has its command line split at
// its blanks and starts in the Start-up Directory, with TERM=pc3.
struct Synchronet {
  Synchronet() { fs::create_directories(node); }

  // Writes the node's drop file for the type; the path that %f then stands for.
  fs::path write_drop_file(const std::string& type) {
    std::string door_sys = read_whole_file(door_sys_sample);  // the 31 lines, LF ends
    EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 31);
    if (type == "DOOR.SYS (52 lines)") {
      for (const char* line :
           {"01/01/70", "/sbbs/node1/", "/sbbs/data/", "Your Name", "Carla", "00:00", "Y",
            "N", "Y", "7", "0", "12/15/26", "10:30", "09:15", "32767", "0", "0", "0", "",
            "0", "0"})
        door_sys += std::string(line) + "\n";
      write_lines(node / "DOOR.SYS", {door_sys}, "");
      return node / "DOOR.SYS";
    }
    if (type == "DOOR.SYS (31 lines)") {
      door_sys += std::string(21, '\n');
      write_lines(node / "DOOR.SYS", {door_sys}, "");
      return node / "XTRN.DAT";
    }
    ADD_FAILURE() << "a drop-file type this test does not know: " << type;
    return node / "XTRN.DAT";
  }

  // The command line with the codes put in, split at its blanks.
  std::vector<std::string> command_line(const std::string& line, const fs::path& percent_f) {
    std::string expanded;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '%' || i + 1 == line.size()) {
        expanded += line[i];
        continue;
      }
      switch (line[++i]) {
        case 'f':
        case 'F':
          expanded += percent_f.string();
          break;
        case 'n':
        case 'N':
          expanded += node.string() + "/";
          break;
        case '%':
          expanded += '%';
          break;
        default:
          ADD_FAILURE() << "a code this test does not put in: %" << line[i];
      }
    }
    return split_at_blanks(expanded);
  }

  // The program of a set-up started as Synchronet starts it, in the door's folder.
  Start start(const Settings& settings, const fs::path& percent_f, const DoorFolder& folder) {
    EXPECT_EQ(settings.at("Start-up Directory"), "/opt/korvane");
    EXPECT_EQ(settings.at("Native Executable"), "Yes");
    EXPECT_EQ(settings.at("I/O Method"), "Standard");
    EXPECT_EQ(settings.at("Use Shell or New Context"), "No");
    EXPECT_EQ(settings.at("Place Drop File In"), "Node Directory");
    return started_from(command_line(settings.at("Command Line"), percent_f), folder.path,
                        {{"TERM", "pc3"}});
  }

  TempDirectory sbbs;
  fs::path node = sbbs.path / "node1";
};

// The set-ups that an example file gives: the first block, and each later block as
// changes to it.
std::vector<Settings> set_ups_in(const fs::path& file) {
  std::vector<Settings> set_ups;
  for (const Settings& block : setting_blocks(file)) {
    Settings set_up = set_ups.empty() ? Settings{} : set_ups.front();
    for (const auto& [name, value] : block) set_up[name] = value;
    set_ups.push_back(set_up);
  }
  return set_ups;
}

std::vector<Settings> synchronet_set_ups() {
  return set_ups_in(examples / "synchronet" / "online-program.txt");
}

TEST(Examples, SharedConfigurationIsTenCrLfLines) {
  const std::string text = read_whole_file(examples / "korvane.cfg");
  const std::vector<std::string> lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), 10u) << text;
  std::size_t length = 0;
  for (const auto& line : lines) {
    EXPECT_FALSE(contains(line, "\n")) << line;
    length += line.size() + 2;
  }
  EXPECT_EQ(length, text.size()) << "text after the last CR LF";
}

// A BBS that runs its doors on standard I/O starts the door in its folder with --stdio and
// the node's DOOR.SYS (LF-only lines, COM1:) on a pseudo-terminal.
TEST(Examples, DoorSysOnStandardIo) {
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
  EXPECT_FALSE(folder.reported()) << read_whole_file(folder.path / "REPORT.ERR");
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
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received << read_whole_file(errors);
  EXPECT_EQ(caller.up_to(title_end), expected);
  EXPECT_FALSE(folder.reported()) << read_whole_file(folder.path / "REPORT.ERR");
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
    return crlf_lines(read_whole_file(nodes[0] / "DOOR32.SYS"));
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
  ASSERT_TRUE(caller.wait_for(title_end)) << caller.received << read_whole_file(errors);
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
  EXPECT_FALSE(folder.reported()) << read_whole_file(folder.path / "REPORT.ERR");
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

// A caller whose terminal speaks UTF-8 gets the title's characters in UTF-8, and the
// same clear (form feed, ESC [2J ESC [H) as a caller of code page 437.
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
  EXPECT_EQ(korvane::cp437(title.substr(door_start)), expected);
  EXPECT_EQ(title.substr(door_start, 8), "\f\x1b[2J\x1b[H");
  EXPECT_NE(title.substr(door_start), expected);
}

// Each Synchronet set-up in the example, run as Synchronet 3.2x runs it: the drop file of
// its type written in the node's folder, the command line with %f and %n put in, TERM=pc3,
// on a pseudo-terminal. When the caller hangs up, Synchronet keeps that terminal open
// and sends SIGHUP, then SIGTERM 5 seconds later: the door must end at the SIGHUP, as a
// lost carrier. The README shows the example's set-up.
TEST(Examples, SynchronetSetUpsStartTheDoorWithTheFileItWrote) {
  const std::string expected = stdio_option_title();
  ASSERT_FALSE(expected.empty());
  const std::vector<Settings> set_ups = synchronet_set_ups();
  ASSERT_GE(set_ups.size(), 1u);
  for (const Settings& set_up : set_ups) {
    SCOPED_TRACE(set_up.at("Command Line") + " with " + set_up.at("BBS Drop File Type"));
    Synchronet synchronet;
    DoorFolder folder;
    const fs::path percent_f = synchronet.write_drop_file(set_up.at("BBS Drop File Type"));
    Caller caller(Caller::Line::terminal, synchronet.start(set_up, percent_f, folder));
    expect_a_visit_like_stdio(caller, folder, synchronet.sbbs.path, expected);

    caller.signal(SIGHUP);
    const auto hung_up = Clock::now();
    const int status = caller.wait_for_exit(std::chrono::seconds(5));
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_LT(Clock::now() - hung_up, std::chrono::seconds(1));
  }

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  const std::string section = readme.substr(readme.find("### Synchronet"));
  EXPECT_TRUE(contains(section, "| Command Line | `" + set_ups[0].at("Command Line") + "` |"));
  EXPECT_TRUE(
      contains(section, "| BBS Drop File Type | `" + set_ups[0].at("BBS Drop File Type") + "`"));
  EXPECT_TRUE(contains(section, "| Start-up Directory | `/opt/korvane` |"));
}

// "DOOR.SYS (31 lines)" with %f, the set-up the README gave before: Synchronet writes
// DOOR.SYS but puts in the path of XTRN.DAT, and the door ends with a usage error (status
// 2) before the caller gets a byte, its usage text in the BBS's log. No set-up in the
// example may be that one.
TEST(Examples, SynchronetThirtyOneLineTypeWithPercentFNeverStartsTheDoor) {
  for (const Settings& set_up : synchronet_set_ups())
    EXPECT_FALSE(set_up.at("BBS Drop File Type") == "DOOR.SYS (31 lines)" &&
                 contains(set_up.at("Command Line"), "%f"))
        << set_up.at("Command Line");

  Settings set_up = synchronet_set_ups().at(0);
  ASSERT_TRUE(contains(set_up.at("Command Line"), "%f"));
  set_up["BBS Drop File Type"] = "DOOR.SYS (31 lines)";
  Synchronet synchronet;
  DoorFolder folder;
  const fs::path percent_f = synchronet.write_drop_file(set_up.at("BBS Drop File Type"));
  EXPECT_EQ(percent_f.filename(), "XTRN.DAT");
  EXPECT_TRUE(fs::exists(synchronet.node / "DOOR.SYS"));
  const fs::path log = synchronet.sbbs.path / "door-errors.log";
  Caller caller(Caller::Line::terminal, synchronet.start(set_up, percent_f, folder), log);
  ASSERT_TRUE(caller.started());
  const int status = caller.wait_for_exit(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(caller.received, "");
  EXPECT_TRUE(contains(read_whole_file(log), "DOOR.SYS")) << read_whole_file(log);
  EXPECT_FALSE(fs::exists(folder.path / "KORVANE.PLR"));
}

// Mystic on Linux, from its documentation as far as it is known here (not run): a door
// menu command's data is run as a command line split at its blanks, with the caller on
// standard input and output and Mystic's own folder as the current one; %P is the node's
// temporary folder (temp1/ for node 1, its path ending in a slash), where Mystic has just
// written the drop files, and %N the node number. The letter case of the drop file's name
// on Linux is not known, so both DOOR.SYS and door.sys are tried, and %P with and without
// its slash. The README and the script's own comment show the example's data.
TEST(Examples, MysticMenuCommandRunsTheDoorInItsFolder) {
  const std::string expected = stdio_option_title();
  ASSERT_FALSE(expected.empty());
  const std::vector<Settings> blocks =
      setting_blocks(examples / "mystic" / "menu-command.txt");
  ASSERT_EQ(blocks.size(), 1u);
  const std::string data = blocks[0].at("Data");
  EXPECT_TRUE(blocks[0].at("Command").starts_with("DG ")) << blocks[0].at("Command");

  for (const std::string drop_file : {"DOOR.SYS", "door.sys"}) {
    for (const std::string slash : {"/", ""}) {
      SCOPED_TRACE(drop_file + " in %P " + (slash.empty() ? "without" : "with") + " a slash");
      DoorFolder folder;
      TempDirectory mystic;
      const fs::path node_temp = mystic.path / "temp1";
      fs::create_directory(node_temp);
      fs::copy_file(door_sys_sample, node_temp / drop_file);
      std::string line = std::regex_replace(data, std::regex("%P"), node_temp.string() + slash);
      line = std::regex_replace(line, std::regex("%N"), "1");
      Caller caller(Caller::Line::terminal,
                    started_from(split_at_blanks(line), mystic.path,
                                 {{"KORVANE_HOME", folder.path.string()},
                                  {"KORVANE_BIN", KORVANE_BINARY}}));
      expect_a_visit_like_stdio(caller, folder, mystic.path, expected);
    }
  }

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  EXPECT_TRUE(contains(readme.substr(readme.find("### Mystic")), "| `" + data + "` |"));
  EXPECT_TRUE(
      contains(read_whole_file(examples / "mystic" / "korvane-mystic.sh"), "Data: " + data));
}

// Talisman on Linux: its own documentation could not be checked. Door packages written for
// it (robbiew/go-autosig-talisman, robbiew/mg_advent) say that a RUNDOOR item's data is the
// program, which Talisman runs with the node number and the socket's descriptor as its
// arguments, and that the drop files are temp/NODE/door.sys and temp/NODE/door32.sys in
// Talisman's folder; the caller on standard input and output and Talisman's folder as the
// current one are assumed. The README shows the example's item.
TEST(Examples, TalismanMenuItemFindsTheNodesDropFile) {
  const std::string expected = stdio_option_title();
  ASSERT_FALSE(expected.empty());
  const std::string item = read_whole_file(examples / "talisman" / "doors-menu.toml");
  EXPECT_EQ(first_match(item, R"re(command = "([^"]*)")re"), "RUNDOOR");
  const std::string data = first_match(item, R"re(data = "([^"]*)")re");
  ASSERT_FALSE(data.empty()) << item;

  DoorFolder folder;
  TempDirectory talisman;
  fs::create_directories(talisman.path / "temp" / "3");
  fs::copy_file(door_sys_sample, talisman.path / "temp" / "3" / "door.sys");
  fs::copy_file(door32_sys_sample, talisman.path / "temp" / "3" / "door32.sys");
  std::vector<std::string> command_line = split_at_blanks(data);
  command_line.insert(command_line.end(), {"3", "7"});
  Caller caller(Caller::Line::terminal, started_from(command_line, talisman.path,
                                                     {{"KORVANE_HOME", folder.path.string()},
                                                      {"KORVANE_BIN", KORVANE_BINARY},
                                                      {"TALISMAN_TEMP", std::nullopt}}));
  expect_a_visit_like_stdio(caller, folder, talisman.path, expected);

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  EXPECT_TRUE(contains(readme.substr(readme.find("### Talisman")), "data = \"" + data + "\""));
}

// ENiGMA½ (its documentation and source, NuSkooler/enigma-bbs: DropFile.fullPath; not run
// here): the abracadabra module runs cmd with args in cwd, with {dropFilePath} the path of
// the drop file it has just written, paths.dropFiles/node<N>/DOOR.SYS for dropFileType
// DOOR. The README shows the example's entry.
TEST(Examples, EnigmaMenuEntryRunsTheDoorWithItsDropFile) {
  const std::string expected = stdio_option_title();
  ASSERT_FALSE(expected.empty());
  const std::string entry = read_whole_file(examples / "enigma" / "menu-snippet.hjson");
  EXPECT_EQ(first_match(entry, R"(dropFileType: (\S+))"), "DOOR");
  EXPECT_EQ(first_match(entry, R"(io: (\S+))"), "stdio");
  const std::string cmd = first_match(entry, R"(cmd: (\S+))");
  const std::string cwd = first_match(entry, R"(cwd: (\S+))");
  const std::string args = first_match(entry, R"(args: \[ (.*) \])");
  ASSERT_FALSE(args.empty()) << entry;
  EXPECT_EQ(cwd, "/opt/korvane");

  DoorFolder folder;
  TempDirectory enigma;
  const fs::path node = enigma.path / "drop" / "node1";
  fs::create_directories(node);
  fs::copy_file(door_sys_sample, node / "DOOR.SYS");
  std::vector<std::string> command_line = {cmd};
  const std::regex quoted(R"re("([^"]*)")re");
  for (std::sregex_iterator word(args.begin(), args.end(), quoted), end; word != end; ++word)
    command_line.push_back((*word)[1] == "{dropFilePath}" ? (node / "DOOR.SYS").string()
                                                          : (*word)[1].str());
  Caller caller(Caller::Line::terminal, started_from(command_line, folder.path));
  expect_a_visit_like_stdio(caller, folder, enigma.path, expected);

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  EXPECT_TRUE(contains(readme.substr(readme.find("### ENiGMA")), "args: [ " + args + " ]"));
}

// WWIV 5 on Linux (its source, wwivbbs/wwiv: bbs/dropfile.cpp, bbs/stuffin.cpp,
// bbs/exec_unix.cpp, bbs/chnedit.cpp; not run here). A chain's Filename is its command
// line: %R becomes the path of the node's door.sys in its temp folder, %H the caller's
// socket descriptor. The line runs with /bin/bash -c from the BBS's folder (Launch From
// "BBS Root Directory"); Exec Mode STDIO puts the caller on a pseudo-terminal, which WWIV
// closes when the caller hangs up; "DOOR32 (Socket)" runs it without one and leaves the
// socket open (here: a socket on descriptor 0).
struct Wwiv {
  Wwiv() { fs::create_directories(temp); }

  // door.sys as CreateDoorSysDropFile writes it: 52 lines ending in LF, COM1 for every
  // remote caller, the rate 38400 of a telnet caller, the real name on lines 10 and 13
  // and the handle on line 36.
  void write_door_sys() const {
    std::string text;
    for (const char* line :
         {"COM1", "38400", "8", "1", "38400", "Y", "N", "N", "N", "Carla Caller",
          "Anytown, ST", "555-0100", "Carla Caller", "X", "10", "12", "12/15/26", "3600",
          "60", "GR", "25", "N", "1,2,3", "0", "12/31/99", "1", "Y", "0", "0", "0", "0",
          "01/01/90", "/home/wwiv/data/", "/home/wwiv/gfiles/", "The Sysop", "SEAWOLF",
          "00:01", "Y", "N", "N", "7", "0", "12/15/26", "10:30", "00:01", "99", "0", "0",
          "0", "", "0", "0"})
      text += std::string(line) + "\n";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 52);
    write_lines(temp / "door.sys", {text}, "");
  }

  // The chain's command line as bash gets it: the codes put in, and the door's folder
  // /opt/korvane made the test's own (which holds the door as ./korvane).
  Start start(const Settings& chain, const DoorFolder& folder, int socket) const {
    EXPECT_EQ(chain.at("Launch From"), "BBS Root Directory");
    std::string line = chain.at("Filename");
    line = std::regex_replace(line, std::regex("%R"), (temp / "door.sys").string());
    line = std::regex_replace(line, std::regex("%H"), std::to_string(socket));
    line = std::regex_replace(line, std::regex("/opt/korvane"), folder.path.string());
    EXPECT_EQ(line.find('%'), std::string::npos) << line;
    fs::create_symlink(KORVANE_BINARY, folder.path / "korvane");
    return {"/bin/bash", {"-c", line}, bbs.path};
  }

  TempDirectory bbs;
  fs::path temp = bbs.path / "e" / "1" / "temp";
};

// Each chain plays as WWIV runs it, with the player named by door.sys line 10 (the real
// name, not the handle), and a hang-up ends the door at once with status 4 (carrier
// lost).
TEST(Examples, WwivChainsRunTheDoorWithTheNodesDoorSys) {
  const std::vector<Settings> chains = set_ups_in(examples / "wwiv" / "chain.txt");
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].at("Exec Mode"), "STDIO");
  EXPECT_EQ(chains[1].at("Exec Mode"), "DOOR32 (Socket)");
  for (const Settings& chain : chains) {
    SCOPED_TRACE(chain.at("Exec Mode"));
    const bool stdio = chain.at("Exec Mode") == "STDIO";
    Wwiv wwiv;
    wwiv.write_door_sys();
    DoorFolder folder;
    Caller caller(stdio ? Caller::Line::terminal : Caller::Line::socket,
                  wwiv.start(chain, folder, 0));
    ASSERT_TRUE(caller.started());
    ASSERT_TRUE(caller.wait_for(title_end)) << caller.received;
    EXPECT_EQ(caller.up_to(title_end), stdio ? stdio_option_title() : socket_option_title());
    ASSERT_TRUE(enter_the_game(caller, "\r")) << caller.received;
    EXPECT_FALSE(fs::exists(wwiv.bbs.path / "KORVANE.PLR"));
    EXPECT_FALSE(folder.reported()) << read_whole_file(folder.path / "REPORT.ERR");

    caller.hang_up();
    const auto hung_up = Clock::now();
    const int status = caller.wait_for_exit(std::chrono::seconds(5));
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_LT(Clock::now() - hung_up, std::chrono::seconds(1));
    // The visit log's node and player fields.
    const std::string log = read_whole_file(folder.path / "KORVANE.LOG");
    EXPECT_TRUE(contains(log, "\t1\tCarla Caller\t4\t")) << log;
  }

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  const std::string section = readme.substr(readme.find("### WWIV"));
  for (const Settings& chain : chains)
    EXPECT_TRUE(contains(section, "`" + chain.at("Filename") + "`")) << chain.at("Filename");
  EXPECT_TRUE(contains(section, "| Exec Mode | `STDIO` |"));
}

// The RLogin server's side of one connection: a listener on the loopback address, and
// what the connection it accepts sends.
class RloginServer {
 public:
  RloginServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) ||
        ::listen(listener_, 1) ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length))
      return;
    port_ = ntohs(address.sin_port);
  }
  ~RloginServer() {
    if (connection_ >= 0) ::close(connection_);
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }

  bool accept() {
    pollfd watched{listener_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(time_limit.count())) != 1) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  // Reads until `count` bytes have arrived; false when they do not in time.
  bool wait_for(std::size_t count) {
    return wait_until([&] { return received.size() >= count; }, [&](auto wait) {
      return read_some(connection_, received, wait) != Read::ended;
    });
  }
  // True when the client closes the connection within two seconds.
  bool closed_by_client() {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline)
      if (read_some(connection_, received, std::chrono::milliseconds(50)) == Read::ended)
        return true;
    return false;
  }
  void send(const std::string& bytes) const {
    EXPECT_EQ(::write(connection_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void close() {
    ::close(connection_);
    connection_ = -1;
  }

  std::string received;

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
};

// tests/enigma_rlogin_driver.js under Node.js: the ENiGMA½ module for one caller, which
// the test types for and hangs up, and whose screen and menu changes it reads.
class EnigmaCaller {
 public:
  EnigmaCaller(int port, const std::string& username) {
    int to_driver[2], from_driver[2];
    if (::pipe2(to_driver, O_CLOEXEC) || ::pipe2(from_driver, O_CLOEXEC)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::dup2(to_driver[0], 0) < 0 || ::dup2(from_driver[1], 1) < 0) ::_exit(126);
      const std::string driver =
          std::string(KORVANE_SOURCE_DIR) + "/tests/enigma_rlogin_driver.js";
      const std::string module = (examples / "enigma" / "korvane_rlogin.js").string();
      const std::string port_text = std::to_string(port);
      ::execlp("node", "node", driver.c_str(), module.c_str(), port_text.c_str(),
               username.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(to_driver[0]);
    ::close(from_driver[1]);
    commands_ = to_driver[1];
    events_ = from_driver[0];
  }
  ~EnigmaCaller() {
    if (commands_ >= 0) ::close(commands_);
    if (events_ >= 0) ::close(events_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void command(const std::string& line) const {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(commands_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void type(const std::string& keys) const { command("key " + hex(keys)); }

  // Waits for an event line; false when it does not come in time.
  bool wait_for(const std::string& event) {
    return wait_until([&] { return contains(events, event + "\n"); },
                      [&](auto wait) { return read_some(events_, events, wait) != Read::ended; });
  }
  static std::string hex(const std::string& bytes) {
    std::string text;
    static const char digits[] = "0123456789abcdef";
    for (const unsigned char c : bytes) {
      text += digits[c >> 4];
      text += digits[c & 15];
    }
    return text;
  }

  std::string events;

 private:
  pid_t pid_ = -1;
  int commands_ = -1;
  int events_ = -1;
};

// The ENiGMA½ module for a game server: its handshake carries the board's tag and the
// caller's name, and the door's code as the terminal type; the caller's keys and the
// server's bytes pass unchanged (less the server's zero byte that acknowledges the
// handshake); a caller's hang-up closes the connection, and the server's close takes the
// caller back to the menu.
TEST(Examples, EnigmaRloginModuleCarriesTheDoorCodeAndTheHangUp) {
  ASSERT_EQ(std::system("node --version >/dev/null 2>&1"), 0)
      << "Node.js is missing: scripts/install_packages.sh nodejs";
  for (const bool caller_hangs_up : {true, false}) {
    SCOPED_TRACE(caller_hangs_up ? "the caller hangs up" : "the door ends");
    RloginServer server;
    ASSERT_NE(server.port(), 0);
    EnigmaCaller caller(server.port(), "Carla");
    ASSERT_TRUE(server.accept()) << caller.events;
    const std::string handshake = "\0Carla\0XYZ_Carla\0xtrn=KORVANE\0"s;
    ASSERT_TRUE(server.wait_for(handshake.size()));
    EXPECT_EQ(server.received, handshake);

    server.send("\0\f\xc9\xcd"s);
    EXPECT_TRUE(caller.wait_for("shown " + EnigmaCaller::hex("\f\xc9\xcd"))) << caller.events;
    caller.type("5\r\xff");
    EXPECT_TRUE(server.wait_for(handshake.size() + 3));
    EXPECT_EQ(server.received.substr(handshake.size()), "5\r\xff");

    if (caller_hangs_up) {
      caller.command("hangup");
      EXPECT_TRUE(server.closed_by_client());
      EXPECT_FALSE(contains(caller.events, "menu\n"));
    } else {
      server.close();
      EXPECT_TRUE(caller.wait_for("menu")) << caller.events;
    }
  }

  const std::string readme = read_whole_file(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  const std::string snippet = read_whole_file(examples / "enigma" / "game-server-snippet.hjson");
  const std::string entry = snippet.substr(snippet.find("doorKorvaneServer: {"));
  EXPECT_TRUE(contains(readme, "```hjson\n" + entry + "```")) << entry;
}

}  // namespace
