// A caller on a telnet connection that the BBS hands over as a socket descriptor, named
// with --socket or by a DOOR32.SYS comm handle.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>

#include "game/visit_fixture.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

constexpr auto limit = std::chrono::seconds(30);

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
    const auto deadline = Clock::now() + limit;
    while (!contains(received, text)) {
      if (Clock::now() > deadline) return false;
      pollfd watched{ends[1], POLLIN, 0};
      if (::poll(&watched, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(ends[1], buffer, sizeof buffer);
      if (n <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  int ends[2] = {-1, -1};
  std::string received;
};

const std::string iac = "\xff";
const std::string will = "\xfb", do_ = "\xfd", sb = "\xfa", se = "\xf0", nop = "\xf1";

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
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(folder.path / "REPORT.ERR"));
}

INSTANTIATE_TEST_SUITE_P(Sockets, SocketVisit,
                         ::testing::Values(TelnetCase{"SocketOption", false},
                                           TelnetCase{"Door32CommHandle", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A descriptor that is no socket is a bad port: reported, never played to.
TEST(HandedOverSocket, DescriptorThatIsNoSocketIsABadPort) {
  DemoDirectory folder;
  write_lines(folder.path / "ALL.CFG", {"Demo Sysop", "Demo BBS", "1", ".", "NO", ".",
                                        "KORVANE.BLT", "KORVANE.ANS", "25", ""});
  write_lines(folder.path / "DOOR.SYS", door_sys_lines("COM1:", "", "Tess"));
  // Descriptor 1 is the door's terminal here, not a socket.
  DoorInTerminal door({"--socket", "1", "--drop-file", "DOOR.SYS", "ALL.CFG"}, folder.path);
  const int status = door.finish(limit);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream report(folder.path / "REPORT.ERR", std::ios::binary);
  std::string first_line;
  std::getline(report, first_line);
  EXPECT_TRUE(contains(first_line, "ERROR 52 on")) << first_line;
}

}  // namespace
