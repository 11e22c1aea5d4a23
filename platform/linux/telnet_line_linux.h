// The caller on a connected TCP socket that the BBS hands over, spoken to as telnet: the
// client's commands never reach the door as keys, and a 255 byte in the door's output
// goes out doubled. The door sends no negotiation of its own: the BBS already did it.
#pragma once

#include "platform/linux/stream_line_linux.h"
#include "platform/telnet.h"

namespace korvane {

class TelnetLine : public StreamLine {
 public:
  // Throws DoorError 52 when the descriptor is no open socket.
  explicit TelnetLine(int socket);

  std::size_t write_some(std::string_view bytes) override;

 protected:
  std::string decode(std::string_view received) override;

 private:
  TelnetDecoder decoder_;
  TelnetSender sender_;
};

}  // namespace korvane
