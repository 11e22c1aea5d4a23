// The simulated machine for tests.
#include "platform/sim_platform.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace korvane {

// Files go through SimFiles, rooted at file_directory, so the faults set by fail_write apply to
// every write.
SimPlatform::SimPlatform(std::string file_directory)
    : Platform(std::make_unique<SimFiles>(std::move(file_directory))) {}

void SimPlatform::type(std::string_view characters) {
  // Each character becomes its own key press with a one-character text.
  for (char c : characters) keys_.push_back({std::string(1, c)});
}

void SimPlatform::press(KeyPress key) { keys_.push_back(std::move(key)); }

void SimPlatform::press_function_key(std::uint8_t scan_code) {
  // The text is a NUL followed by the scan code, the two-byte form of an extended key.
  keys_.push_back({std::string{'\0', static_cast<char>(scan_code)}, 0, scan_code, true});
}

void SimPlatform::receive(std::string_view characters) {
  // Appended at the back, so line_read gives the bytes in the order received.
  modem_.insert(modem_.end(), characters.begin(), characters.end());
}

// Hot keys are captured only from the front of the script, so a scripted hot key acts
// after the keys scripted before it have been read.
void SimPlatform::collect_keys() {
  while (!keys_.empty()) {
    KeyPress front = keys_.front();
    // A captured key is dropped and the next one tried. The first one not captured ends the scan,
    // so a hot key behind it stays queued.
    if (!hot_keys().capture(front)) {
      keys_.front() = front;  // a soft key's text may have replaced it
      return;
    }
    keys_.pop_front();
  }
}

std::string SimPlatform::read_key() {
  collect_keys();
  // An empty script gives an empty string at once instead of waiting.
  if (keys_.empty()) return "";
  std::string text = keys_.front().text;
  keys_.pop_front();
  // Reading a key restarts the stall count.
  idle_since_input_ = 0;
  return text;
}

std::string SimPlatform::time_of_day() {
  // Records the reading before the clock moves on, so a wait's seconds count from this reading.
  last_read_ = now_;
  // The double modulo keeps even negative times in 0..86399 (-1 shows as 23:59:59), while now_
  // itself is never reduced.
  long day = ((now_ % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", day / 3600, day / 60 % 60, day % 60);
  // The advance comes after the reading, so the first reading shows the time that was set.
  now_ += advance_per_read_;
  return text;
}

void SimPlatform::at(long time, std::function<void()> event) {
  // Events are never removed; run_due_events empties each one's function once it has run.
  events_.emplace_back(time, std::move(event));
}

bool SimPlatform::run_due_events() {
  bool ran = false;
  // An event may schedule another: walk by index.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    // An emptied slot has run already; one later than now_ is not due.
    if (!events_[i].second || events_[i].first > now_) continue;
    // Emptying the slot before the call keeps the event from running again, even from a wait
    // started inside it.
    std::exchange(events_[i].second, nullptr)();
    ran = true;
  }
  return ran;
}

// Ends at once when what it waits for is there already, else moves the clock on to the
// first of its own time, its bound and the next event, as a blocked process would sleep.
void SimPlatform::wait_at_most(const WakeOn& wake, long long max_milliseconds) {
  // A wait already met, or one ended by an event that just ran, leaves the clock where it is but
  // is still recorded.
  if (already_there(wake) || run_due_events()) {
    waits.push_back({wake, now_, max_milliseconds});
    return;
  }
  // The wait's own deadline counts from the last reading: read at 1000 with seconds 5 gives 1005.
  // If that second has passed, it is now_, and -1 means no deadline.
  long until = wake.seconds > 0 ? std::max(now_, last_read_ + wake.seconds) : -1;
  for (const auto& [time, event] : events_)
    if (event && (until < 0 || time < until)) until = std::max(now_, time);
  // Leftover milliseconds are taken off so the clock lands on the whole second: now 1000 with 300
  // ms idle and until 1005 passes 4700 ms.
  long long pass = until < 0 ? -1 : std::max(0LL, (until - now_) * 1000LL - idle_milliseconds_);
  if (max_milliseconds >= 0 && (pass < 0 || max_milliseconds < pass)) pass = max_milliseconds;
  // No deadline, no pending event and no bound means nothing could ever end the wait.
  if (pass < 0) throw SimulationStalled{"waiting with no time and no event to end the wait"};
  pass_milliseconds(static_cast<long>(pass), "waiting");
  // Runs the events the move made due, before the wait is recorded.
  run_due_events();
  waits.push_back({wake, now_, max_milliseconds});
}

void SimPlatform::wait_for_line_room(int milliseconds) {
  // Runs before the time passes, so a test can press a key while a send waits.
  if (while_line_waits) while_line_waits();
  pass_milliseconds(milliseconds, "waiting for the line");
}

void SimPlatform::pass_milliseconds(long milliseconds, const char* where) {
  idle_milliseconds_ += milliseconds;
  // Whole seconds carry into the clock and the stall count: 700 ms idle plus 1500 makes 2200, so
  // two seconds pass and 200 ms stay.
  now_ += idle_milliseconds_ / 1000;
  idle_since_input_ += idle_milliseconds_ / 1000;
  idle_milliseconds_ %= 1000;
  // The stall limit is only checked here, so any wait that moves the clock can end the test.
  if (idle_since_input_ > stall_limit_) throw SimulationStalled{where};
}

void SimPlatform::open_serial(const std::string& description, const LineSource& source) {
  // The refusal applies only when the line is to come from a serial port.
  if (serial_refusal && source.kind == LineSource::Kind::serial_port) throw *serial_refusal;
  open_description = description;
  line_source = source;
  serial_open_ = true;
  // Opening again clears the record of an earlier close.
  serial_closed = false;
}

std::size_t SimPlatform::line_write(std::string_view bytes) {
  // A stalled line takes no bytes, and records nothing as sent.
  if (line_stalled) return 0;
  sent.append(bytes);
  pieces.emplace_back(bytes);
  return bytes.size();
}

int SimPlatform::line_waiting() { return static_cast<int>(modem_.size()); }

char SimPlatform::line_read() {
  // An empty modem queue reads as a NUL byte.
  if (modem_.empty()) return 0;
  char c = modem_.front();
  modem_.pop_front();
  idle_since_input_ = 0;
  return c;
}

void SimPlatform::close_serial() {
  // serial_closed is set only when a port was open, so closing twice does not mark a close that
  // did not happen.
  if (serial_open_) serial_closed = true;
  serial_open_ = false;
}

// map's operator[] adds a zero register for a port read before it is set.
std::uint8_t SimPlatform::port_in(std::uint16_t port) { return registers[port]; }

void SimPlatform::port_out(std::uint16_t port, std::uint8_t value) {
  registers[port] = value;
  port_writes.emplace_back(port, value);
}

void SimPlatform::run_shell() { ++shells_run; }

void SimPlatform::keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) {
  kept_visit = {std::string(log_name), std::string(visit.node), std::string(visit.name),
                visit.shots_fired, visit.hits_scored, visit.points_gained};
}

namespace {

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

int SimPlatform::SimFiles::write_bytes(const std::string& path, int descriptor,
                                       std::string_view bytes, long long offset,
                                       std::size_t& written) {
  // Matches on the last path part, cut at a slash or a backslash (npos + 1 is 0 when there is
  // none), in upper case on both sides.
  const std::string name = upper(path.substr(path.find_last_of("/\\") + 1));
  for (auto fault = faults.begin(); fault != faults.end(); ++fault) {
    // Each write counts down the matching faults up to the first that comes due: write_number 1
    // fires on the very next write to that file.
    if (upper(fault->file) != name || --fault->write_number > 0) continue;
    WriteFault due = std::move(*fault);
    faults.erase(fault);
    if (due.before) due.before();
    // The fault is gone before the partial write, so later writes succeed. At most bytes_taken
    // bytes reach the file through the base write, and the fault's errno is returned in place of
    // its result.
    std::size_t taken = std::min(due.bytes_taken, bytes.size());
    Files::write_bytes(path, descriptor, bytes.substr(0, taken), offset, written);
    return due.errno_value;
  }
  return Files::write_bytes(path, descriptor, bytes, offset, written);
}

}  // namespace korvane
