// How every visit ends the process: the files and the line closed, DTR raised, the visit
// logged and the process ended through the platform.
#include "core/visit_end.h"

#include <cstdint>
#include <cstdlib>

#include "core/visit_log.h"
#include "platform/modem_register.h"

namespace korvane {

void close_everything(Platform& platform) {
  platform.files().close_all();
  platform.close_serial();
}

void raise_dtr(Platform& platform, const VisitFacts& facts) {
  if (facts.local_mode) return;
  std::uint8_t control = platform.port_in(facts.modem_control_port);
  platform.port_out(facts.modem_control_port, control | modem_register::dtr);
}

void close_and_release(DoorState& door, int status) {
  close_everything(door.platform);
  raise_dtr(door.platform, door.facts);
  end_visit(door, status);
}

void quick_exit(DoorState& door, int status) {
  // The register is read before the line is closed and written back after it.
  std::uint8_t control = 0;
  if (!door.facts.local_mode)
    control = door.platform.port_in(door.facts.modem_control_port) | modem_register::dtr;
  close_everything(door.platform);
  if (!door.facts.local_mode) door.platform.port_out(door.facts.modem_control_port, control);
  end_visit(door, status);
}

void end_visit(DoorState& door, int status) {
  // From here the visit ends this way: a signal can no longer end it otherwise.
  door.platform.hold_ending_signals();
  log_visit(door.platform, door.facts, door.clock, door.tally, status);
  door.platform.end_process(status);
  std::abort();  // not reached: the platform's end never returns
}

void end_before_visit(Platform& platform, int status) {
  platform.hold_ending_signals();
  platform.end_process(status);
  std::abort();  // not reached
}

}  // namespace korvane
