// A caller line on a Winsock socket that the BBS handed over. A thread blocks until the
// socket has something to read, receives it and signals the input event, so the platform's
// one wait sees keys and hang-ups without looking from time to time.
#include "platform/windows/telnet_line_windows.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/door_error.h"
#include "platform/modem_register.h"
#include "platform/windows/received_keys_windows.h"
#include "platform/windows/wait_handle_windows.h"

namespace korvane {

namespace {

// Winsock errors that mean the far end is gone rather than that the door did something wrong.
constexpr int hang_up_errors[] = {WSAECONNRESET, WSAECONNABORTED, WSAENOTCONN,  WSAESHUTDOWN,
                                  WSAENETRESET,  WSAENETDOWN,     WSAETIMEDOUT, WSAEHOSTUNREACH};

bool means_hang_up(int error) {
  return std::find(std::begin(hang_up_errors), std::end(hang_up_errors), error) !=
         std::end(hang_up_errors);
}

void start_winsock() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw DoorError(error_number::device_unavailable, "Winsock cannot be started");
}

// Blocks until the socket can be read; false when it has failed.
bool wait_until_readable(SOCKET socket) {
  fd_set readers;
  FD_ZERO(&readers);
  FD_SET(socket, &readers);
  return ::select(0, &readers, nullptr, nullptr, nullptr) > 0;
}

// Reads what has come, with recv() or, where recv() refused the socket as none (Wine, on a
// socket inherited from another process), ReadFile on its handle. The bytes read, 0 at the
// connection's end, or SOCKET_ERROR with the error in WSAGetLastError().
int receive(SOCKET socket, char* buffer, int size, bool& through_file) {
  if (!through_file) {
    const int received = ::recv(socket, buffer, size, 0);
    if (received != SOCKET_ERROR || ::WSAGetLastError() != WSAENOTSOCK) return received;
    through_file = true;
  }
  DWORD read = 0;
  if (::ReadFile(reinterpret_cast<HANDLE>(socket), buffer, static_cast<DWORD>(size), &read,
                 nullptr))
    return static_cast<int>(read);
  ::WSASetLastError(static_cast<int>(::GetLastError()));
  return SOCKET_ERROR;
}

bool writable(SOCKET socket, int milliseconds) {
  fd_set writers;
  FD_ZERO(&writers);
  FD_SET(socket, &writers);
  timeval timeout{milliseconds / 1000, milliseconds % 1000 * 1000};
  return ::select(0, nullptr, &writers, nullptr, &timeout) > 0;
}

// Bytes offered to one send, so that a full send queue never holds the door up for long.
constexpr std::size_t largest_send = 4096;

}  // namespace

struct WindowsTelnetLine::Reception {
  explicit Reception(SOCKET connection) : socket(connection) {}

  // Receives until the far end hangs up or the line closes. Waiting in select() first
  // leaves unread the bytes that arrive after the door closed the line: they are the
  // BBS's once the door returns.
  void run() {
    bool through_file = false;
    char buffer[4096];
    while (wait_until_readable(socket) && !stopping) {
      const int received = receive(socket, buffer, sizeof buffer, through_file);
      // A socket the BBS left non-blocking may have nothing after all; anything else that
      // is not data is the connection's end or its failure: a hang-up.
      if (received == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (received <= 0) break;
      keys.add(decoder.decode(std::string_view(buffer, static_cast<std::size_t>(received))));
    }
    if (!stopping) keys.far_end_gone();
  }

  const SOCKET socket;
  std::atomic<bool> stopping = false;
  TelnetDecoder decoder;  // the receiving thread's alone
  ReceivedKeys keys;
};

WindowsTelnetLine::WindowsTelnetLine(SOCKET socket) : socket_(socket) {
  start_winsock();
  u_long waiting_bytes = 0;
  if (socket == INVALID_SOCKET || ::ioctlsocket(socket, FIONREAD, &waiting_bytes) != 0)
    throw DoorError(error_number::bad_file_number,
                    "handle " + std::to_string(static_cast<unsigned long long>(socket)) +
                        " is not a connected socket");
  // A shell that the sysop starts from the door must not hold the caller's connection.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  reception_ = std::make_shared<Reception>(socket);
  if (reception_->keys.event() == nullptr)
    throw DoorError(error_number::out_of_memory, "no event for the caller's line");
  // The thread holds its own share of the reception: it may outlive the line, blocked on a
  // socket that the door does not close.
  auto* share = new std::shared_ptr<Reception>(reception_);
  receiver_ = ::CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        const std::unique_ptr<std::shared_ptr<Reception>> reception(
            static_cast<std::shared_ptr<Reception>*>(parameter));
        (*reception)->run();
        return 0;
      },
      share, 0, nullptr);
  if (receiver_ == nullptr) {
    delete share;
    throw DoorError(error_number::out_of_memory, "no thread to receive from the caller");
  }
}

WindowsTelnetLine::~WindowsTelnetLine() { close(); }

bool WindowsTelnetLine::far_end_gone() const { return reception_->keys.gone(); }

WaitHandle WindowsTelnetLine::input_wait() const { return wait_handle(reception_->keys.event()); }

void WindowsTelnetLine::hung_up() { reception_->keys.far_end_gone(); }

std::size_t WindowsTelnetLine::write_some(std::string_view bytes) {
  return sender_.send(bytes, [this](std::string_view wire) { return write_raw(wire); });
}

// Returns how many wire bytes the socket took: all of them, dropped, once the far end has
// hung up; none while its send queue is full.
std::size_t WindowsTelnetLine::write_raw(std::string_view wire) {
  if (!open_ || far_end_gone()) return wire.size();
  if (!writable(socket_, 0)) return 0;
  const int size = static_cast<int>(std::min(wire.size(), largest_send));
  if (!write_through_file_) {
    const int sent = ::send(socket_, wire.data(), size, 0);
    if (sent >= 0) return static_cast<std::size_t>(sent);
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return 0;
    if (means_hang_up(error)) {
      hung_up();
      return wire.size();
    }
    if (error != WSAENOTSOCK)
      throw DoorError(error_number::device_io_error,
                      "cannot send to the caller: Winsock error " + std::to_string(error));
    write_through_file_ = true;
  }
  DWORD written = 0;
  if (::WriteFile(reinterpret_cast<HANDLE>(socket_), wire.data(), static_cast<DWORD>(size),
                  &written, nullptr))
    return written;
  if (::GetLastError() == WSAEWOULDBLOCK) return 0;
  hung_up();  // the connection takes nothing more
  return wire.size();
}

int WindowsTelnetLine::waiting() { return reception_->keys.waiting(); }

char WindowsTelnetLine::read() { return reception_->keys.read(); }

void WindowsTelnetLine::wait_for_room(int max_milliseconds) {
  if (open_ && !far_end_gone()) writable(socket_, std::max(0, max_milliseconds));
}

// The socket stays open: it is the BBS's, for the rest of the caller's call. The receiving
// thread, blocked in select(), is asked to stop and is not waited for.
void WindowsTelnetLine::close() {
  if (!open_) return;
  open_ = false;
  reception_->stopping = true;
  ::CancelSynchronousIo(receiver_);
  ::CloseHandle(receiver_);
  receiver_ = nullptr;
}

std::uint8_t WindowsTelnetLine::port_in(std::uint16_t port) {
  return *modem_register::known_without_device(port, far_end_gone(), false);
}

}  // namespace korvane
