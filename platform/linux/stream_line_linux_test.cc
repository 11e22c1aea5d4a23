#include "platform/linux/stream_line_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/door_error.h"
#include "platform/modem_register.h"

namespace korvane {
namespace {

constexpr std::uint16_t control = 1020, status = 1022;

// Two pipes standing for the BBS's side: the test writes what the caller types into
// `keys` and reads what the door sends from `screen`.
struct Pipes {
  Pipes() {
    EXPECT_EQ(::pipe(keys), 0);
    EXPECT_EQ(::pipe(screen), 0);
  }
  ~Pipes() {
    for (int fd : {keys[0], keys[1], screen[0], screen[1]})
      if (fd >= 0) ::close(fd);
  }
  std::string sent() {
    char buffer[256];
    const ssize_t n = ::read(screen[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }
  int keys[2];
  int screen[2];
};

TEST(StreamLine, CarriesRawBytesBothWaysWithCarrierUp) {
  Pipes bbs;
  StreamLine line(bbs.keys[0], bbs.screen[1]);
  EXPECT_EQ(line.port_in(status), modem_register::status_without_lines);
  EXPECT_EQ(line.port_in(control), 0x03);
  line.port_out(control, 0);  // no modem lines: nothing changes
  EXPECT_EQ(line.port_in(control), 0x03);
  EXPECT_EQ(line.port_in(1021), 0);

  const std::string bytes("\x1b[0m\r\n\x0c\xdb\xff", 9);
  EXPECT_EQ(line.write_some(bytes), bytes.size());
  EXPECT_EQ(bbs.sent(), bytes);

  EXPECT_EQ(line.waiting(), 0);
  ASSERT_EQ(::write(bbs.keys[1], "\x1b" "d5", 3), 3);
  EXPECT_EQ(line.waiting(), 3);
  EXPECT_EQ(line.read(), '\x1b');
  EXPECT_EQ(line.read(), 'd');
  EXPECT_EQ(line.read(), '5');
  EXPECT_EQ(line.read(), '\0');
}

// End of file, a broken pipe and SIGHUP all read as the far end hanging up: the line is
// no longer waited on from that moment (a signal alone does it, before any register read
// notices it), carrier down (CTS and DSR stay up), output dropped.
TEST(StreamLine, EveryKindOfHangUpDropsTheCarrier) {
  enum class HangUp { end_of_file, broken_pipe, signal };
  for (const HangUp how : {HangUp::end_of_file, HangUp::broken_pipe, HangUp::signal}) {
    SCOPED_TRACE(static_cast<int>(how));
    Pipes bbs;
    StreamLine line(bbs.keys[0], bbs.screen[1]);
    ASSERT_EQ(line.port_in(status), modem_register::status_without_lines);
    switch (how) {
      case HangUp::end_of_file:
        ::close(bbs.keys[1]);
        bbs.keys[1] = -1;
        EXPECT_EQ(line.waiting(), 0);
        break;
      case HangUp::broken_pipe:
        ::close(bbs.screen[0]);
        bbs.screen[0] = -1;
        EXPECT_EQ(line.write_some("anyone?"), 7u);  // dropped, not a failure
        break;
      case HangUp::signal:
        ::raise(SIGHUP);
        break;
    }
    EXPECT_TRUE(line.input_wait().none());
    EXPECT_TRUE(line.output_wait().none());
    EXPECT_EQ(line.port_in(status), 0x30);
    EXPECT_EQ(line.write_some("gone"), 4u);
  }
}

// A telnet client that aborts its connection: the door reads ECONNRESET.
TEST(StreamLine, ResetConnectionIsAHangUp) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int door_side = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(door_side, 0);
  StreamLine line(door_side, door_side);
  const linger abort_now{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
  ::close(client);  // sends a reset
  for (int tries = 0; tries < 100 && line.port_in(status) != 0x30; ++tries) {
    line.waiting();
    ::usleep(5'000);
  }
  EXPECT_EQ(line.port_in(status), 0x30);
  line.close();
  ::close(door_side);
  ::close(listener);
}

// A terminal on standard I/O goes raw and non-blocking for the visit and comes back as it
// was at close.
TEST(StreamLine, TerminalGoesRawAndComesBackAtClose) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_lflag & (ICANON | ECHO | ISIG), 0u);
  const int flags_before = ::fcntl(slave, F_GETFL);
  {
    StreamLine line(slave, slave);
    termios during{};
    ASSERT_EQ(::tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_NE(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
    // Ctrl+C from the caller is a character, not a signal.
    ASSERT_EQ(::write(master, "\x03\r", 2), 2);
    for (int tries = 0; tries < 100 && line.waiting() < 2; ++tries) ::usleep(5'000);
    EXPECT_EQ(line.read(), '\x03');
    EXPECT_EQ(line.read(), '\r');
    line.close();
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(::fcntl(slave, F_GETFL), flags_before);
  }
  ::close(master);
  ::close(slave);
}

TEST(StreamLine, ADescriptorThatIsNotOpenIsABadPort) {
  try {
    StreamLine line(97, 98);
    FAIL() << "a closed descriptor was taken";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::bad_file_number);
  }
}

}  // namespace
}  // namespace korvane
