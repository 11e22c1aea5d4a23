// Fuzz target: the input is an open description ("COM2:2400,N,8,1,CS,DS,CD"), parsed as
// the serial device is opened.
#include "fuzz/fuzz_input.h"
#include "platform/serial_settings.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::run_step([&] {
    parse_open_description(fuzzing::text_of(data, size));
  });
  return 0;
}
