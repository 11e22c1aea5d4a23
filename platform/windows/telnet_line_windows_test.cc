// The telnet line on a socket handed over as a BBS hands it over: the test is the BBS and
// the caller; a second copy of this test program, started with the accepted socket
// inherited, is the door.
#include "platform/windows/telnet_line_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/door_error.h"
#include "platform/modem_register.h"
#include "platform/windows/wait_handle_windows.h"

namespace korvane {
namespace {

const char* const socket_variable = "KORVANE_TEST_CALLER_SOCKET";
constexpr DWORD limit_milliseconds = 20'000;

struct Winsock {
  Winsock() {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { ::WSACleanup(); }
};

struct Socket {
  explicit Socket(SOCKET s = INVALID_SOCKET) : handle(s) {}
  ~Socket() { reset(); }
  void reset() {
    if (handle != INVALID_SOCKET) ::closesocket(handle);
    handle = INVALID_SOCKET;
  }
  SOCKET handle;
};

// A connected pair on the loopback interface: the caller's end and the BBS's accepted end.
struct Call {
  Call() {
    Socket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    auto* name = reinterpret_cast<sockaddr*>(&address);
    if (::bind(listener.handle, name, size) != 0 || ::listen(listener.handle, 1) != 0 ||
        ::getsockname(listener.handle, name, &size) != 0)
      return;
    // Sockets are inheritable unless made otherwise: the door must not hold the caller's end.
    caller.handle = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (::connect(caller.handle, name, size) != 0) return;
    bbs.handle = ::accept(listener.handle, nullptr, nullptr);
  }
  // Receives what the door sends until `text` has come; false when it does not in time.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      fd_set readers;
      FD_ZERO(&readers);
      FD_SET(caller.handle, &readers);
      timeval timeout{1, 0};
      if (::select(0, &readers, nullptr, nullptr, &timeout) <= 0) continue;
      char buffer[256];
      const int n = ::recv(caller.handle, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void send(const std::string& bytes) {
    ::send(caller.handle, bytes.data(), static_cast<int>(bytes.size()), 0);
  }

  Winsock winsock;
  Socket caller, bbs;
  std::string received;
};

// Starts this test program again, running only `test`, with `socket` inheritable and named
// in the environment, as a BBS starts a door.
HANDLE start_door(SOCKET socket, const char* test) {
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  wchar_t program[MAX_PATH];
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" +
                         std::wstring(test, test + std::strlen(test));
  ::SetEnvironmentVariableA(socket_variable,
                            std::to_string(static_cast<unsigned long long>(socket)).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::SetEnvironmentVariableA(socket_variable, nullptr);
  if (!started) return nullptr;
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

const std::string iac = "\xff";

// The door's side of BbsHandsOverTheCallersSocket, run only in the program that test starts.
TEST(WindowsTelnetLineDoor, TalksToTheCallerOnTheInheritedSocket) {
  const char* inherited = std::getenv(socket_variable);
  if (inherited == nullptr)
    GTEST_SKIP() << "the door's side of WindowsTelnetLine.BbsHandsOverTheCallersSocket";
  WindowsTelnetLine line(static_cast<SOCKET>(std::strtoull(inherited, nullptr, 10)));
  EXPECT_EQ(line.port_in(0x3FE), modem_register::status_without_lines);
  EXPECT_EQ(line.write_some("A" + iac + "B|"), 4u);

  std::string keys;
  while (keys.size() < 3) {
    ASSERT_EQ(::WaitForSingleObject(handle_of(line.input_wait()), limit_milliseconds),
              WAIT_OBJECT_0);
    while (line.waiting() > 0) keys += line.read();
  }
  EXPECT_EQ(keys, "hi" + iac);
  line.write_some("keys:" + keys + "|");

  // The caller hangs up: the event wakes the door, carrier is gone, output is dropped.
  ASSERT_EQ(::WaitForSingleObject(handle_of(line.input_wait()), limit_milliseconds),
            WAIT_OBJECT_0);
  EXPECT_EQ(line.waiting(), 0);
  EXPECT_EQ(::WaitForSingleObject(handle_of(line.input_wait()), 0), WAIT_OBJECT_0);
  EXPECT_EQ(line.port_in(0x3FE), modem_register::status_after_hang_up);
  EXPECT_EQ(line.write_some("late"), 4u);
  line.close();
  EXPECT_FALSE(line.is_open());
}

// No negotiation of the door's own goes out, a 255 goes out doubled, the caller's telnet
// commands are no keys, and the caller's hang-up reaches the door.
TEST(WindowsTelnetLine, BbsHandsOverTheCallersSocket) {
  Call call;
  ASSERT_NE(call.bbs.handle, INVALID_SOCKET);
  const HANDLE door =
      start_door(call.bbs.handle, "WindowsTelnetLineDoor.TalksToTheCallerOnTheInheritedSocket");
  ASSERT_NE(door, nullptr);
  call.bbs.reset();  // the door holds the connection now

  ASSERT_TRUE(call.wait_for("|")) << call.received;
  EXPECT_EQ(call.received, "A" + iac + iac + "B|");
  const std::string terminal_type = std::string("\xfa\x18\x00!", 4);
  call.send(iac + "\xfb\x01" + "h" + iac + terminal_type + iac + "\xf0" + "i" + iac + iac);
  ASSERT_TRUE(call.wait_for("keys:hi" + iac + iac + "|")) << call.received;
  call.caller.reset();

  ASSERT_EQ(::WaitForSingleObject(door, limit_milliseconds), WAIT_OBJECT_0);
  DWORD status = 1;
  ::GetExitCodeProcess(door, &status);
  ::CloseHandle(door);
  EXPECT_EQ(status, 0u) << "the door's side failed: see its output above";
}

TEST(WindowsTelnetLine, RefusesAHandleThatIsNoSocket) {
  const HANDLE file = ::CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (const SOCKET handle : {reinterpret_cast<SOCKET>(file), INVALID_SOCKET}) {
    try {
      WindowsTelnetLine line(handle);
      ADD_FAILURE() << "a line on handle " << handle;
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, error_number::bad_file_number);
    }
  }
  ::CloseHandle(file);
}

}  // namespace
}  // namespace korvane
