// The modem registers of the caller's line as the door sees them, whatever carries the
// line: the bits of the modem-control and modem-status registers, and their values on a
// line without modem lines.
#pragma once

#include <cstdint>
#include <optional>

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

// What a register of a line reads without asking its device, if anything: 0 for a port
// that is neither register, carrier down once the far end has hung up, and the values of
// a line without modem lines; nothing when only the device can tell.
inline std::optional<std::uint8_t> known_without_device(std::uint16_t port, bool hung_up,
                                                        bool modem_lines) {
  const bool control = is_control(port);
  if (!control && !is_status(port)) return 0;
  if (!control && hung_up) return status_after_hang_up;
  if (!modem_lines) return control ? control_without_lines : status_without_lines;
  return std::nullopt;
}
}  // namespace modem_register

}  // namespace korvane
