// The open description of a serial port, such as "COM2:2400,N,8,1,CS,DS,CD", and the map
// of port names to the machine's devices: the same on every machine; each machine has
// its own devices and its own default map.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace korvane {

// Port name ("COM1" to "COM4") to the machine's device for it.
using SerialDevices = std::map<std::string, std::string>;

// What an open description asks for; an empty field keeps the device's current setting.
struct SerialSettings {
  std::string port_name;
  std::optional<long> speed;       // bits per second
  std::optional<char> parity;      // 'N', 'E' or 'O'
  std::optional<int> data_bits;    // 7 or 8
  std::optional<int> stop_bits;    // 1 or 2
  bool operator==(const SerialSettings&) const = default;
};

// Parses "COMn:SPEED,PARITY,DATA,STOP" followed by any of the options CS, DS and CD;
// everything after the port name may be left out. Throws DoorError 52 for a port name
// other than COM1 to COM4 and for text that does not fit that form.
SerialSettings parse_open_description(const std::string& description);

}  // namespace korvane
