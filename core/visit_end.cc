// How every visit ends the process: the files and the line closed, DTR raised, the visit
// logged and the process ended through the platform.
#include "core/visit_end.h"

#include <cstdint>
#include <cstdlib>

#include "core/visit_log.h"
#include "platform/modem_register.h"

namespace korvane {

void close_everything(DoorState& door) {
  door.platform.files().close_all();
  door.platform.close_serial();
}

void raise_dtr(DoorState& door) {
  if (door.facts.local_mode) return;
  std::uint8_t control = door.platform.port_in(door.facts.modem_control_port);
  door.platform.port_out(door.facts.modem_control_port, control | modem_register::dtr);
}

void close_and_release(DoorState& door, int status) {
  close_everything(door);
  raise_dtr(door);
  end_visit(door, status);
}

void end_visit(DoorState& door, int status) {
  // From here the visit ends this way: a signal can no longer end it otherwise.
  door.platform.hold_ending_signals();
  log_visit(door, status);
  door.platform.end_process(status);
  std::abort();  // not reached: the platform's end never returns
}

void end_before_visit(DoorState& door, int status) {
  door.platform.hold_ending_signals();
  door.platform.end_process(status);
  std::abort();  // not reached
}

}  // namespace korvane
