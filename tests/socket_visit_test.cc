// A caller on a telnet connection that the BBS hands over as a socket descriptor, named
// with --socket or by a DOOR32.SYS comm handle.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>

#include "game/visit_fixture.h"
#include "platform/cp437.h"
#include "platform/telnet.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// The BBS's end of the connection is the test's; the door inherits the other end.
struct Connection {
  Connection() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  }
  ~Connection() {
    for (int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  // Once the door runs, only it holds its end: its exit then reads as the end of file.
  void door_started() {
    ::close(ends[0]);
    ends[0] = -1;
  }
  std::string door_end() const { return std::to_string(ends[0]); }
  void send(const std::string& bytes) {
    if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      received += "[send failed]";
  }
  // Reads what the door sent until text arrives; false when it does not in time.
  bool wait_for(const std::string& text) {
    return wait_until([&] { return contains(received, text); },
                      [&](auto wait) { return read_some(ends[1], received, wait) != Read::ended; });
  }

  int ends[2] = {-1, -1};
  std::string received;
};

using korvane::telnet::text;
const std::string iac = text(korvane::telnet::iac), will = text(korvane::telnet::will),
                  do_ = text(korvane::telnet::do_), sb = text(korvane::telnet::sb),
                  se = text(korvane::telnet::se), nop = text(korvane::telnet::nop);

struct TelnetCase {
  const char* name;
  bool door32;  // the socket named by DOOR32.SYS instead of --socket
};

class SocketVisit : public ::testing::TestWithParam<TelnetCase> {};

// Telnet commands from the client never act as keys (an option byte or subnegotiation
// data of "!" would leave the game), CR NUL and CR LF are Enter, IAC IAC is a key of its
// own, and a 255 in the door's output (here in the BBS name) arrives doubled.
TEST_P(SocketVisit, TelnetClientPlaysThroughTheSocket) {
  DemoDirectory folder;
  Connection connection;
  ASSERT_GE(connection.ends[0], 0);
  write_lines(folder.path / "ALL.CFG", {"Demo Sysop", "Star\xffPort", "1", ".", "NO", ".",
                                        "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  std::ofstream(folder.path / "KORVANE.PLR", std::ios::binary)
      << player_record("2", "ALICE", grid_string({"11111"}), "010100", 25)
      << player_record("2", "TESS", grid_string({"11111"}), "010100", 25);
  std::vector<std::string> arguments;
  if (GetParam().door32) {
    write_lines(folder.path / "door32.sys",
                {"2", connection.door_end(), "38400", "Some BBS", "7", "Tess Real", "Tess", "50",
                 "30", "1", "3"});
    arguments = {"--drop-file", "door32.sys", "ALL.CFG"};
  } else {
    write_lines(folder.path / "DOOR.SYS", door_sys_lines("COM1:", "", "Tess"));
    arguments = {"--socket", connection.door_end(), "--drop-file", "DOOR.SYS", "ALL.CFG"};
  }
  DoorInTerminal door(arguments, folder.path);
  connection.door_started();

  ASSERT_TRUE(connection.wait_for("continue...")) << connection.received << door.output;
  EXPECT_TRUE(contains(connection.received, "STAR\xff\xffPORT"));
  EXPECT_FALSE(contains(connection.received, "STAR\xffP"));
  const std::string subnegotiation = sb + std::string("\x18\x00!xterm", 8) + iac + iac;
  connection.send(iac + will + "\x01" + iac + do_ + "!" + iac + subnegotiation + iac + se +
                  iac + nop + iac + iac + "\r\n");
  ASSERT_TRUE(connection.wait_for("CHOOSE AN OPPONENT")) << connection.received;
  connection.send(iac + do_ + "!");
  connection.send("!");
  ASSERT_TRUE(connection.wait_for("Venmark")) << connection.received;
  connection.send(std::string("\r\0", 2));
  const int status = door.finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
}

INSTANTIATE_TEST_SUITE_P(Sockets, SocketVisit,
                         ::testing::Values(TelnetCase{"SocketOption", false},
                                           TelnetCase{"Door32CommHandle", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What one visit of a caller who places a fleet and fires once leaves behind.
struct CharsetVisit {
  std::string title;  // the caller's bytes up to the title's prompt
  std::string players, scores, plain_bulletin, ansi_bulletin;
  int status = -1;
};

// Bytes that a UTF-8 decoder must drop without losing the key that follows: a stray
// continuation byte, sequences cut short, overlong forms of "5" and "!" (a lax decoder
// places a ship or leaves the game), a surrogate, a 255 (IAC IAC on the wire) and
// characters without a code-page-437 form.
const std::string malformed[] = {
    "\x80", "\xE2", "\xE0\x80\xB5", "\xF0\x80\x80\xA1", "\xC3",
    "\xED\xA0\x80", "\xFF\xFF", "€", "\xF4\x90\x80\x80", "😀",
};

std::string between_malformed(const std::string& keys) {
  std::string sent;
  for (std::size_t i = 0; i < keys.size(); ++i)
    sent += malformed[i % std::size(malformed)] + keys[i];
  return sent + malformed[0];
}

// TESS comes new to the game: past the title, places five ships (the last ends on row 5,
// column M), picks ALICE and hits her carrier, then leaves through the top ten.
CharsetVisit place_and_fire(const std::vector<std::string>& charset_option,
                            bool send_malformed) {
  DemoDirectory folder;
  Connection connection;
  CharsetVisit visit;
  if (connection.ends[0] < 0) return visit;
  write_lines(folder.path / "ALL.CFG", {"Demo Sysop", "Star\xffPort", "1", ".", "NO", ".",
                                        "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  // ALICE played today, so her record is not free for TESS's fleet.
  const std::time_t now = std::time(nullptr);
  char today[8];
  std::strftime(today, sizeof today, "%m%d%y", std::localtime(&now));
  std::ofstream(folder.path / "KORVANE.PLR", std::ios::binary)
      << player_record("1", "ALICE", grid_string({"11111"}), today, 25);
  write_lines(folder.path / "DOOR.SYS", door_sys_lines("COM1:", "", "Tess"));
  std::vector<std::string> arguments = charset_option;
  arguments.insert(arguments.end(),
                   {"--socket", connection.door_end(), "--drop-file", "DOOR.SYS", "ALL.CFG"});
  DoorInTerminal door(arguments, folder.path);
  connection.door_started();

  const std::pair<std::string, std::string> steps[] = {
      {"continue...", "\r"},
      {"To Lock", "56" "256" "256" "256" "256"},
      {"CHOOSE AN OPPONENT", "5"},
      {"Open Fire", "7777" "44444444" "5"},  // from where the placement ended to row 1, A
      {"SCORE: 10", "!"},
      {"Venmark", "\r"},
  };
  for (const auto& [shown, keys] : steps) {
    if (!connection.wait_for(shown)) {
      ADD_FAILURE() << "never shown: " << shown << "\n" << connection.received;
      return visit;
    }
    if (visit.title.empty()) {
      const std::size_t end = connection.received.find(shown) + shown.size();
      visit.title = connection.received.substr(0, end);
    }
    connection.send(send_malformed ? between_malformed(keys) : keys);
  }
  const int status = door.finish(time_limit);
  visit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
  visit.players = read_whole_file(folder.path / "KORVANE.PLR");
  visit.scores = read_whole_file(folder.path / "KORVANE.SCR");
  visit.plain_bulletin = read_whole_file(folder.path / "KORVANE.BLT");
  visit.ansi_bulletin = read_whole_file(folder.path / "KORVANE.ANS");
  return visit;
}

// A telnet client of code page 437 reads IAC IAC as one 255.
std::string as_telnet_client_reads(std::string received) {
  for (std::size_t at = 0; (at = received.find("\xff\xff", at)) != std::string::npos; ++at)
    received.erase(at, 1);
  return received;
}

// The same keys play the same game for a UTF-8 terminal, malformed input in between
// doing nothing; the screens arrive as the same characters in UTF-8, and the files the
// door writes are code page 437 either way.
TEST(CallerCharsetVisit, Utf8CallerPlaysTheSameGameAsACodePage437Caller) {
  const CharsetVisit cp437_visit = place_and_fire({}, false);
  ASSERT_EQ(cp437_visit.status, 0);
  const CharsetVisit utf8_visit = place_and_fire({"--caller-charset", "utf-8"}, true);
  ASSERT_EQ(utf8_visit.status, 0);

  EXPECT_EQ(korvane::cp437(utf8_visit.title), as_telnet_client_reads(cp437_visit.title));
  EXPECT_NE(utf8_visit.title, cp437_visit.title);
  EXPECT_TRUE(contains(utf8_visit.title, "\x1b[")) << "escape sequences stay as they are";
  EXPECT_TRUE(contains(utf8_visit.title, "STAR\xC2\xA0PORT"));
  EXPECT_TRUE(contains(cp437_visit.title, "STAR\xff\xffPORT"));

  EXPECT_EQ(utf8_visit.players, cp437_visit.players);
  EXPECT_EQ(utf8_visit.scores, cp437_visit.scores);
  EXPECT_EQ(utf8_visit.plain_bulletin, cp437_visit.plain_bulletin);
  EXPECT_EQ(utf8_visit.ansi_bulletin, cp437_visit.ansi_bulletin);
  EXPECT_TRUE(contains(cp437_visit.scores, "TESS")) << cp437_visit.scores;
  EXPECT_TRUE(contains(cp437_visit.plain_bulletin, "\xB1\xB1")) << "the shades as single bytes";
}

// A descriptor that is no socket is a bad port: reported, never played to.
TEST(HandedOverSocket, DescriptorThatIsNoSocketIsABadPort) {
  DemoDirectory folder;
  write_lines(folder.path / "ALL.CFG", {"Demo Sysop", "Demo BBS", "1", ".", "NO", ".",
                                        "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  write_lines(folder.path / "DOOR.SYS", door_sys_lines("COM1:", "", "Tess"));
  // Descriptor 1 is the door's terminal here, not a socket.
  DoorInTerminal door({"--socket", "1", "--drop-file", "DOOR.SYS", "ALL.CFG"}, folder.path);
  const int status = door.finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream report(folder.path / "REPORT.ERR", std::ios::binary);
  std::string first_line;
  std::getline(report, first_line);
  EXPECT_TRUE(contains(first_line, "ERROR 52 on")) << first_line;
}

}  // namespace
