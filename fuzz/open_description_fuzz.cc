// Fuzz target: the input is an open description ("COM2:2400,N,8,1,CS,DS,CD"), parsed as
// the serial device is opened, and the line settings made from what it asks for.
#include "fuzz/fuzz_input.h"
#include "platform/linux/serial_linux.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::run_step([&] {
    const SerialSettings settings = parse_open_description(fuzzing::text_of(data, size));
    raw_line_settings(termios{}, settings);
  });
  return 0;
}
