// One contract for every machine's wait: each thing a WakeOn names ends the wait when it
// happens, before the wait or while it blocks, and a sysop key ends every wait. A machine
// takes part with a WaitDriver and one INSTANTIATE_TEST_SUITE_P of WaitContract.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace korvane {

// What the contract does to a machine, in the machine's own way.
class WaitDriver {
 public:
  enum class Event {
    sysop_key,    // the sysop presses the key 'k'
    caller_byte,  // the caller sends the byte 'c'
    hang_up,      // the caller's line hangs up
    modem_line,   // a modem line changes: the carrier drops
  };
  // The status register of the caller's line (COM1's), where carrier and CTS show.
  static constexpr std::uint16_t status_port = 0x3FE;

  virtual ~WaitDriver() = default;
  // The machine's platform, with a sysop keyboard and the caller's line open, carrier up.
  virtual Platform& platform() = 0;
  // Makes the event happen now.
  virtual void make(Event event) = 0;
  // Makes the event happen a moment after the next wait has begun.
  virtual void make_during_next_wait(Event event) = 0;
  // The machine's clock, the one its waits pass, in milliseconds.
  virtual long long clock_milliseconds() = 0;
  // Whether the caller's line has modem lines that modem_line can change.
  virtual bool has_modem_lines() const { return true; }
};

// What every real machine's driver does alike: an event made during the next wait comes
// from a thread of its own a moment after the wait began, and the clock is the steady one
// that the machine's waits pass. A driver's destructor calls wait_for_events_made first,
// while everything the event uses is still there.
class RealMachineWaitDriver : public WaitDriver {
 public:
  ~RealMachineWaitDriver() override { wait_for_events_made(); }
  void make_during_next_wait(Event event) override {
    during_ = std::thread([this, event] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      make(event);
    });
  }
  long long clock_milliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 protected:
  void wait_for_events_made() {
    if (during_.joinable()) during_.join();
  }

 private:
  std::thread during_;
};

struct WaitMachine {
  std::string name;
  std::function<std::unique_ptr<WaitDriver>()> make_driver;
};

inline std::ostream& operator<<(std::ostream& out, const WaitMachine& machine) {
  return out << machine.name;
}

class WaitContract : public ::testing::TestWithParam<WaitMachine> {
 protected:
  void SetUp() override { driver = GetParam().make_driver(); }
  void TearDown() override { driver.reset(); }
  std::unique_ptr<WaitDriver> driver;
};

// For INSTANTIATE_TEST_SUITE_P's last argument: the machine's name.
inline std::string wait_machine_name(const ::testing::TestParamInfo<WaitMachine>& info) {
  return info.param.name;
}

}  // namespace korvane
