// Fuzz target: the input is COM3.DEF, the file naming the modem-control and modem-status
// ports of a caller on COM3. The serial line is set up as for such a caller, and the
// open description it builds goes through the serial device's parser.
#include "core/door_state.h"
#include "fuzz/fuzz_input.h"
#include "platform/serial_settings.h"
#include "platform/sim_platform.h"
#include "startup/serial_line.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file("COM3.DEF", fuzzing::text_of(data, size));
  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  door.facts.drop_lines[drop_line::callers_rate] = "2400";
  door.facts.drop_lines[drop_line::data_bits] = "8";
  door.facts.drop_lines[drop_line::port_name] = "COM3";
  door.facts.locked_rate = "NO";
  fuzzing::run_step([&] {
    set_up_serial_line(door.platform, door.facts, door.screen);
    parse_open_description(platform.open_description);
  });
  return 0;
}
