// The one failure type of the door: a run-time failure carrying its error number.
#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// Thrown by every failing service; caught only by the error trap at the top of the door.
struct DoorError : std::runtime_error {
  explicit DoorError(int error_number, const std::string& what = "")
      : std::runtime_error(what.empty() ? "error " + std::to_string(error_number) : what),
        number(error_number) {}
  int number;
};

// Error numbers the platform services raise (the trap's table explains each one).
namespace error_number {
constexpr int illegal_function_call = 5;
constexpr int overflow = 6;
constexpr int out_of_memory = 7;
constexpr int subscript_out_of_range = 9;
constexpr int division_by_zero = 11;
constexpr int device_timeout = 24;
constexpr int device_fault = 25;
constexpr int internal_error = 51;
constexpr int bad_file_number = 52;
constexpr int file_not_found = 53;
constexpr int bad_file_mode = 54;
constexpr int file_already_open = 55;
constexpr int device_io_error = 57;
constexpr int file_already_exists = 58;
constexpr int bad_record_length = 59;
constexpr int disk_full = 61;
constexpr int input_past_end = 62;
constexpr int bad_record_number = 63;
constexpr int bad_file_name = 64;
constexpr int too_many_files = 67;
constexpr int device_unavailable = 68;
constexpr int permission_denied = 70;
constexpr int disk_not_ready = 71;
constexpr int disk_media_error = 72;
constexpr int rename_across_disks = 74;
constexpr int path_file_access_error = 75;
constexpr int path_not_found = 76;
}  // namespace error_number

}  // namespace korvane
