// Telnet on a connection whose options the BBS has already negotiated: the caller's
// bytes with the telnet commands taken out, and the door's bytes with IAC escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// The telnet command bytes.
namespace telnet {
constexpr unsigned char se = 240, nop = 241, dm = 242, brk = 243, ip = 244, ao = 245, ayt = 246,
                        ec = 247, el = 248, ga = 249, sb = 250, will = 251, wont = 252, do_ = 253,
                        dont = 254, iac = 255;
// A command byte as text, to join with other bytes by +.
inline std::string text(unsigned char command) {
  return std::string(1, static_cast<char>(command));
}
}  // namespace telnet

// Turns the bytes a telnet client sends into the bytes the door reads as keys. Commands
// (IAC WILL/WONT/DO/DONT and their option, IAC SB ... IAC SE, and the two-byte commands)
// are consumed; IAC IAC gives one byte 255; CR NUL and CR LF give one CR. A sequence may
// be split between two calls: the decoder carries it over.
class TelnetDecoder {
 public:
  // The caller's bytes in raw, in arrival order; returns the keys among them.
  std::string decode(std::string_view raw);

 private:
  enum class State {
    data,
    after_cr,            // a CR was passed on; a NUL or LF right after it is dropped
    after_iac,           // a command byte follows
    option,              // WILL, WONT, DO or DONT: its option byte follows
    subnegotiation,      // inside SB ... IAC SE
    subnegotiation_iac,  // IAC inside SB: SE ends it, IAC is its data
  };
  void after_iac(unsigned char byte);

  State state_ = State::data;
};

// The door's bytes as a telnet client must receive them: every byte 255 doubled.
std::string telnet_encode(std::string_view bytes);

// Sends the door's bytes, encoded, through a connection that may take only part of what it
// is offered. A door byte counts as taken once all of its wire bytes went out, but for a
// 255 whose first half went out: its second half is owed and goes first next time.
class TelnetSender {
 public:
  // write_raw(wire) writes what it can of the wire bytes and returns how many it took.
  template <typename WriteRaw>
  std::size_t send(std::string_view bytes, WriteRaw&& write_raw) {
    if (owe_second_iac_) {
      if (write_raw(std::string_view("\xff", 1)) == 0) return 0;
      owe_second_iac_ = false;
    }
    return taken(bytes, write_raw(telnet_encode(bytes)));
  }

 private:
  // How many door bytes `written` wire bytes carried.
  std::size_t taken(std::string_view bytes, std::size_t written);

  bool owe_second_iac_ = false;  // a doubled 255 of which only the first half went out
};

}  // namespace korvane
