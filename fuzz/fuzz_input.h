// Shared by the fuzz targets: the input as text, one scratch directory per fuzzing
// process where a target writes its input as the file a reader opens, and the run of a
// reader that takes the door's own refusals as expected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/door_error.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane::fuzzing {

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Created on first use, removed when the fuzzer exits normally.
inline const std::string& scratch_directory() {
  static const ScratchDirectory scratch;
  return scratch.path();
}

// Replaces the scratch file of that name with exactly these bytes.
inline void write_scratch_file(const std::string& name, std::string_view bytes) {
  write_whole_file(scratch_directory() + "/" + name, std::string(bytes));
}

// Runs one step of the door on the input. A DoorError (a short file, a bad number) is
// how the door refuses bad input and is expected; anything else escapes to libFuzzer,
// which reports it.
template <typename Step>
void run_step(Step step) {
  try {
    step();
  } catch (const DoorError&) {
  }
}

}  // namespace korvane::fuzzing
