// What every platform shares: the rules of sending to the caller, the caller's character
// set on the way out and in, and the order of the process's end.
#include "platform/platform.h"

#include <algorithm>

#include "platform/door_error.h"

namespace korvane {

void Platform::serial_send(std::string_view door_bytes) {
  if (line_timed_out_) return;
  const std::string encoded = charset_.encode(door_bytes);
  std::string_view bytes = encoded;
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

void Platform::wait(const WakeOn& wake) {
  long long at_most = -1;
  if (wake.caller_input && caller_keys_.pending())
    at_most = std::max(0LL, key_sequence_deadline_ - steady_milliseconds());
  wait_at_most(wake, at_most);
}

// Decodes only what has arrived by now, and only once the door has read what was decoded
// before: a caller who keeps sending can neither hold the door here nor fill its memory.
// What has arrived is taken before a key sequence is given up: the door may have been
// busy while the rest of it came.
int Platform::serial_waiting() {
  if (!decoded_.empty()) return static_cast<int>(decoded_.size());
  std::string keys;
  bool taken = false;
  for (int arrived = line_waiting(); arrived > 0; --arrived)
    if (const auto character = charset_.decode(line_read())) {
      caller_keys_.take(*character, keys);
      taken = true;
    }
  if (caller_keys_.pending()) {
    const long long now = steady_milliseconds();
    if (taken)
      key_sequence_deadline_ = now + CallerKeys::lone_escape_milliseconds;
    else if (now >= key_sequence_deadline_)
      caller_keys_.give_up(keys);
  }
  decoded_.insert(decoded_.end(), keys.begin(), keys.end());
  return static_cast<int>(decoded_.size());
}

char Platform::serial_read() {
  if (serial_waiting() == 0) return '\0';
  const char key = decoded_.front();
  decoded_.pop_front();
  return key;
}

void Platform::end_process(int status) {
  files().close_all();
  close_serial();
  leave_process(status);
  throw ProcessEnded{status};
}

}  // namespace korvane
