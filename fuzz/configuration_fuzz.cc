// Fuzz target: the input is the configuration file. It is read as start-up reads it, and
// the serial line of a COM1 caller is then set up, so that the locked rate reaches the
// open description and the parser that the serial device is opened with.
#include "core/configuration.h"
#include "core/door_state.h"
#include "fuzz/fuzz_input.h"
#include "platform/serial_settings.h"
#include "platform/sim_platform.h"
#include "startup/serial_line.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file("KORVANE.CFG", fuzzing::text_of(data, size));
  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  door.facts.command_tail = "KORVANE.CFG";
  door.facts.drop_lines[drop_line::callers_rate] = "2400";
  door.facts.drop_lines[drop_line::data_bits] = "8";
  door.facts.drop_lines[drop_line::port_name] = "COM1";
  fuzzing::run_step([&] {
    read_configuration(door.platform.files(), door.facts, door.game);
    set_up_serial_line(door.platform, door.facts, door.screen);
    parse_open_description(platform.open_description);
  });
  return 0;
}
