// Telnet on a connection whose options the BBS has already negotiated: the caller's
// bytes with the telnet commands taken out, and the door's bytes with IAC escaped.
#include "platform/telnet.h"

namespace korvane {

namespace {

namespace byte {
constexpr unsigned char nul = 0, lf = 10, cr = 13;
using telnet::se, telnet::sb, telnet::will, telnet::dont, telnet::iac;
}  // namespace byte

}  // namespace

// The byte after an IAC outside a subnegotiation.
void TelnetDecoder::after_iac(unsigned char command) {
  if (command >= byte::will && command <= byte::dont)
    state_ = State::option;
  else if (command == byte::sb)
    state_ = State::subnegotiation;
  else
    state_ = State::data;  // NOP, GA, AYT and the other two-byte commands
}

std::string TelnetDecoder::decode(std::string_view raw) {
  std::string keys;
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::after_cr:
        state_ = State::data;
        if (b == byte::nul || b == byte::lf) break;
        [[fallthrough]];
      case State::data:
        if (b == byte::iac) {
          state_ = State::after_iac;
        } else {
          keys += c;
          if (b == byte::cr) state_ = State::after_cr;
        }
        break;
      case State::after_iac:
        if (b == byte::iac) {
          keys += c;
          state_ = State::data;
        } else {
          after_iac(b);
        }
        break;
      case State::option:
        state_ = State::data;
        break;
      case State::subnegotiation:
        if (b == byte::iac) state_ = State::subnegotiation_iac;
        break;
      case State::subnegotiation_iac:
        if (b == byte::se)
          state_ = State::data;
        else if (b == byte::iac)
          state_ = State::subnegotiation;
        else
          // A client that never closes its subnegotiation would otherwise swallow every
          // key that follows: another command ends it and is taken as that command.
          after_iac(b);
        break;
    }
  }
  return keys;
}

std::string telnet_encode(std::string_view bytes) {
  std::string encoded;
  encoded.reserve(bytes.size());
  for (const char c : bytes) {
    encoded += c;
    if (static_cast<unsigned char>(c) == byte::iac) encoded += c;
  }
  return encoded;
}

std::size_t TelnetSender::taken(std::string_view bytes, std::size_t written) {
  std::size_t taken = 0;
  for (std::size_t at = 0; taken < bytes.size(); ++taken) {
    const std::size_t width = static_cast<unsigned char>(bytes[taken]) == byte::iac ? 2 : 1;
    if (at + width > written) {
      if (width == 2 && at + 1 == written) {
        owe_second_iac_ = true;
        ++taken;
      }
      break;
    }
    at += width;
  }
  return taken;
}

}  // namespace korvane
