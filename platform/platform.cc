// What every platform shares: the rules of sending to the caller.
#include "platform/platform.h"

#include <algorithm>

#include "platform/door_error.h"

namespace korvane {

void Platform::serial_send(std::string_view bytes) {
  if (line_timed_out_) return;
  if (send_waiting_) {
    line_write(bytes);
    return;
  }
  const int patience = leaving_ ? leaving_patience_milliseconds : send_stall_limit_milliseconds;
  long long give_up_at = steady_milliseconds() + patience;
  for (;;) {
    const std::size_t taken = line_write(bytes);
    bytes.remove_prefix(std::min(taken, bytes.size()));
    if (bytes.empty()) return;
    const long long now = steady_milliseconds();
    if (taken > 0) give_up_at = now + patience;
    if (now >= give_up_at) {
      line_timed_out_ = true;
      if (leaving_) return;
      throw DoorError(error_number::device_timeout, "the caller's line takes no more output");
    }
    struct Waiting {
      bool& flag;
      explicit Waiting(bool& f) : flag(f) { flag = true; }
      ~Waiting() { flag = false; }
    } waiting{send_waiting_};
    step_boundary();
    wait_for_line_room(static_cast<int>(std::min<long long>(give_up_at - now, 1000)));
  }
}

}  // namespace korvane
