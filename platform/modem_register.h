// The modem-control and modem-status registers as the door sees them, the same on every
// kind of caller's line and on every operating system.
#pragma once

#include <cstdint>

namespace korvane {

namespace modem_register {
constexpr std::uint8_t dtr = 0x01, rts = 0x02;
constexpr std::uint8_t cts = 0x10, dsr = 0x20, ring = 0x40, carrier = 0x80;
// A line without modem-control lines: DTR and RTS raised; CTS, DSR and carrier up.
constexpr std::uint8_t control_without_lines = dtr | rts;
constexpr std::uint8_t status_without_lines = cts | dsr | carrier;
// After the far end hung up: carrier gone, while CTS and DSR stay up so that the door's
// last words are not held up waiting to send.
constexpr std::uint8_t status_after_hang_up = cts | dsr;

inline bool is_control(std::uint16_t port) { return port % 8 == 4; }
inline bool is_status(std::uint16_t port) { return port % 8 == 6; }
}  // namespace modem_register

}  // namespace korvane
