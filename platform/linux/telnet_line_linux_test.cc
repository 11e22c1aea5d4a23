// The telnet line on a socket: what the door sends arrives encoded, whole, however the
// socket cuts the writes.
#include "platform/linux/telnet_line_linux.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <string>

#include "platform/telnet.h"

namespace korvane {
namespace {

const std::string iac = "\xff";

// A telnet line that takes only a few wire bytes per write, sometimes none: a doubled 255
// is often cut after its first half.
class NarrowTelnetLine : public TelnetLine {
 public:
  using TelnetLine::TelnetLine;

 protected:
  std::size_t write_raw(std::string_view bytes) override {
    static constexpr std::size_t allowances[] = {1, 3, 0, 2, 1, 1, 4, 0, 5, 2};
    const std::size_t allowed = allowances[writes_++ % std::size(allowances)];
    return allowed == 0 ? 0 : TelnetLine::write_raw(bytes.substr(0, allowed));
  }

 private:
  std::size_t writes_ = 0;
};

// The door's sends, each written again and again until the line has taken all of it,
// arrive as exactly their bytes with every 255 doubled once: the second half of a 255 cut
// in two goes out first at the next write, even when that write belongs to the next send.
TEST(TelnetLine, DoubledIacCutByAPartialWriteArrivesWhole) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const std::string sends[] = {
      iac,     "a" + iac + iac + iac + "b",      iac + iac + iac + iac + iac + iac + iac,
      "x" + iac, iac + "yz" + iac + iac,         "\xfe" + iac + "\xfe" + iac + iac + "c",
      iac + iac, "end",
  };
  std::string door_bytes;
  {
    NarrowTelnetLine line(sockets[0]);
    for (const std::string& send : sends) {
      door_bytes += send;
      std::string_view rest = send;
      for (int writes = 0; !rest.empty() && writes < 100; ++writes)
        rest.remove_prefix(line.write_some(rest));
      EXPECT_EQ(rest, "") << "the line stopped taking bytes";
    }
    line.close();
  }
  ::close(sockets[0]);
  std::string received;
  char buffer[256];
  for (ssize_t n; (n = ::read(sockets[1], buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  ::close(sockets[1]);
  EXPECT_EQ(received, telnet_encode(door_bytes));
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.decode(received), door_bytes);
}

}  // namespace
}  // namespace korvane
