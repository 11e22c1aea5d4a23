// Fuzz target: the drop files. The input's first line is the configuration's drop-file
// type (line 3); the rest is written as every drop file the door knows, so that whichever
// one the type selects holds it. Start-up then runs as for a call from the BBS:
// configuration, drop file, serial line and time granted, and the open description it
// builds goes through the serial device's parser.
#include <filesystem>

#include "fuzz/fuzz_input.h"
#include "platform/serial_settings.h"
#include "platform/sim_platform.h"
#include "startup/startup.h"

using namespace korvane;

namespace {

// The drop-file directory that the configuration names, and the files a type can select.
constexpr const char* drop_directory = "BBS";
constexpr const char* drop_file_names[] = {
    "DORINFO1.DEF", "CALLINFO.BBS", "DOOR.SYS", "SFDOORS.DAT", "TRITEL.SYS", "TRIBBS.SYS",
    "DOOR32.SYS",
};

// Line 3 is the type under test; the drop-file directory is BBS\ and the locked rate NO,
// so that the caller's rate from the drop file reaches the open description.
void write_configuration(const std::string& drop_file_type) {
  fuzzing::write_scratch_file("KORVANE.CFG", "Fuzz Sysop\r\nFuzz BBS\r\n" + drop_file_type +
                                                 "\r\nBBS\\\r\nNO\r\n.\\\r\nKORVANE.BLT\r\n"
                                                 "KORVANE.ANS\r\n25\r\nunused\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directory(fuzzing::scratch_directory() + "/" + drop_directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzzing::text_of(data, size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string::npos) return 0;
  std::string type = input.substr(0, line_end);
  if (type.ends_with('\r')) type.pop_back();
  write_configuration(type);
  for (const char* name : drop_file_names)
    fuzzing::write_scratch_file(std::string(drop_directory) + "/" + name,
                                std::string_view(input).substr(line_end + 1));

  SimPlatform platform(fuzzing::scratch_directory());
  DoorState door(platform);
  take_command_tail(door, "KORVANE.CFG", {});
  fuzzing::run_step([&] {
    start_up(door);
    if (platform.serial_is_open()) parse_open_description(platform.open_description);
  });
  return 0;
}
