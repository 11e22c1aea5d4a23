// Where the caller's line comes from: the serial port that the open description names,
// or a connection that the BBS hands over already open.
#pragma once

namespace korvane {

struct LineSource {
  enum class Kind {
    serial_port,        // the device of the open description's port (COM1 to COM4)
    stdio,              // standard input and output (a pseudo-terminal, a pipe, a socket)
    telnet_socket,      // a connected TCP socket, spoken to as telnet
    serial_descriptor,  // an already open serial device
  };
  Kind kind = Kind::serial_port;
  int descriptor = -1;  // telnet_socket and serial_descriptor only

  // A line the BBS hands over: the door then does not open a port of its own choosing.
  bool handed_over() const { return kind != Kind::serial_port; }
  bool operator==(const LineSource&) const = default;
};

}  // namespace korvane
