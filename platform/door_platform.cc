// What the program's entry asks of the machine that every system answers alike.
#include "platform/door_platform.h"

#include "platform/caller_line.h"

namespace korvane {

SerialDevices serial_devices_with(const SerialDevices& changes) {
  SerialDevices devices = default_serial_devices();
  for (const auto& [port, device] : changes) devices[port] = device;
  return devices;
}

}  // namespace korvane
