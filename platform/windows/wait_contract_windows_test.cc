// The Windows machine held to the wait's contract: the sysop's keys are typed into the
// console the tests run in, and the caller is on a loopback TCP connection, spoken to as
// a BBS's handed-over socket.
#include "platform/wait_contract.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/console_test_support_windows.h"
#include "platform/windows/platform_windows.h"

namespace korvane {
namespace {

// A connected pair of loopback sockets: the caller's end, and the door's.
struct Loopback {
  Loopback() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    caller = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    door = ::accept(listener, nullptr, nullptr);
    EXPECT_NE(door, INVALID_SOCKET);
    ::closesocket(listener);
  }
  ~Loopback() {
    hang_up();
    ::closesocket(door);
  }
  void hang_up() {
    if (caller != INVALID_SOCKET) ::closesocket(caller);
    caller = INVALID_SOCKET;
  }

  SOCKET caller = INVALID_SOCKET;
  SOCKET door = INVALID_SOCKET;
};

class WindowsWaitDriver : public RealMachineWaitDriver {
 public:
  WindowsWaitDriver() {
    ::FlushConsoleInputBuffer(console_.input);
    platform_.open_serial("COM1:38400,N,8,1",
                          {LineSource::Kind::telnet_socket, static_cast<int>(line_.door)});
  }
  ~WindowsWaitDriver() override {
    wait_for_events_made();
    platform_.close_serial();
  }
  Platform& platform() override { return platform_; }
  void make(Event event) override {
    switch (event) {
      case Event::sysop_key:
        testing::type_into_console({testing::key_down('K', L'k')});
        break;
      case Event::caller_byte:
        ::send(line_.caller, "c", 1, 0);
        break;
      case Event::hang_up:
      case Event::modem_line:  // not asked for: see has_modem_lines
        line_.hang_up();
        break;
    }
  }
  // A socket has no modem lines: its carrier is lost when the far end hangs up.
  bool has_modem_lines() const override { return false; }

 private:
  testing::TestConsole console_;
  Loopback line_;
  WindowsPlatform platform_;
};

// Without a console there are no sysop keys to type: the machine is not asked.
std::unique_ptr<WaitDriver> windows_driver() {
  if (testing::TestConsole().present()) return std::make_unique<WindowsWaitDriver>();
  [] { GTEST_SKIP() << "no console: run the tests in a terminal"; }();
  return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Windows, WaitContract,
                         ::testing::Values(WaitMachine{"Windows", windows_driver}),
                         wait_machine_name);

}  // namespace
}  // namespace korvane
