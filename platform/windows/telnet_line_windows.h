// The caller on a connected Winsock socket that the BBS hands over (DOOR32.SYS comm type 2,
// or --socket), spoken to as telnet as on Linux: the client's commands never reach the door
// as keys, a 255 byte in the door's output goes out doubled, and the door sends no
// negotiation of its own (the BBS already did it). The socket has no modem lines: CTS, DSR
// and carrier read as up until the far end hangs up.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>

#include "platform/caller_line.h"
#include "platform/telnet.h"

namespace korvane {

class WindowsTelnetLine : public CallerLine {
 public:
  // Takes over the socket, which stays open for the BBS after the visit, and starts
  // receiving from it. Throws DoorError 52 when the handle is no socket.
  explicit WindowsTelnetLine(SOCKET socket);
  ~WindowsTelnetLine() override;
  WindowsTelnetLine(const WindowsTelnetLine&) = delete;
  WindowsTelnetLine& operator=(const WindowsTelnetLine&) = delete;

  std::size_t write_some(std::string_view bytes) override;
  int waiting() override;
  char read() override;
  bool is_open() const override { return open_; }
  // The receiving thread's event: signalled while keys wait, and for good once the far
  // end is gone.
  WaitHandle input_wait() const override;
  void wait_for_room(int max_milliseconds) override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t, std::uint8_t) override {}
  void hung_up() override;
  // A socket's send queue cannot be emptied from here: nothing to drop.
  void drop_pending_output() override {}
  void close() override;

 private:
  struct Reception;  // what the receiving thread shares with the line
  std::size_t write_raw(std::string_view wire);
  bool far_end_gone() const;

  SOCKET socket_;
  bool open_ = true;
  // send() refused the socket as none (Wine, on a socket inherited from another process):
  // output goes through WriteFile on its handle instead.
  bool write_through_file_ = false;
  TelnetSender sender_;
  std::shared_ptr<Reception> reception_;
  HANDLE receiver_ = nullptr;  // the receiving thread
};

}  // namespace korvane
