// The wait's contract, and the simulated machine held to it.
#include "platform/wait_contract.h"

#include <gtest/gtest.h>

#include "platform/modem_register.h"
#include "platform/sim_platform.h"

namespace korvane {
namespace {

using Event = WaitDriver::Event;
using WakeOn = Platform::WakeOn;

// Every wait of the contract is bounded by this many seconds, so that a wait that does
// not end for its event fails the test instead of hanging it.
constexpr long bound_seconds = 5;
// Waits that end for their event see it well before their bound.
constexpr long long seen_within_milliseconds = 3000;

enum class When { before_the_wait, during_the_wait };

struct Case {
  const char* what;
  Event event;
  When when;
  WakeOn wake;
};

// What the door looks at after a wait: whether the event shows.
bool shows(Platform& platform, Event event) {
  switch (event) {
    case Event::sysop_key:
      return platform.read_key() == "k";
    case Event::caller_byte:
      return platform.serial_waiting() == 1 && platform.serial_read() == 'c';
    case Event::hang_up:
    case Event::modem_line:
      return (platform.port_in(WaitDriver::status_port) & modem_register::carrier) == 0;
  }
  return false;
}

// Waits as the door's loops do, looking after each wait (a wait may end early for no
// reason), until the event shows or its time is up.
void expect_wait_ends_for(WaitDriver& driver, const Case& c) {
  Platform& platform = driver.platform();
  WakeOn wake = c.wake;
  wake.seconds = bound_seconds;
  platform.time_of_day();  // the clock's bound counts from this reading
  if (c.when == When::before_the_wait)
    driver.make(c.event);
  else
    driver.make_during_next_wait(c.event);
  const long long began = driver.clock_milliseconds();
  bool seen = false;
  while (!seen && driver.clock_milliseconds() - began < seen_within_milliseconds) {
    platform.wait(wake);
    seen = shows(platform, c.event);
  }
  EXPECT_TRUE(seen);
  EXPECT_LT(driver.clock_milliseconds() - began, seen_within_milliseconds);
}

TEST_P(WaitContract, EndsForWhatItWakesOn) {
  const Case cases[] = {
      {"a key waits to be read", Event::sysop_key, When::before_the_wait, {.keys = true}},
      {"a key is pressed", Event::sysop_key, When::during_the_wait, {.keys = true}},
      {"a sysop key ends a wait for the caller", Event::sysop_key, When::during_the_wait,
       {.caller_input = true}},
      {"a sysop key ends a wait for the clock only", Event::sysop_key, When::during_the_wait,
       {}},
      {"a received byte waits to be read", Event::caller_byte, When::before_the_wait,
       {.caller_input = true}},
      {"a byte arrives", Event::caller_byte, When::during_the_wait, {.caller_input = true}},
      {"the caller hangs up", Event::hang_up, When::during_the_wait, {.caller_input = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.reset();  // a fresh machine, or a fresh line, for each case
    driver = GetParam().make_driver();
    expect_wait_ends_for(*driver, c);
  }
}

TEST_P(WaitContract, EndsForAModemLineChange) {
  if (!driver->has_modem_lines()) GTEST_SKIP() << "this machine's test line has no modem lines";
  expect_wait_ends_for(*driver, {"a modem line changes", Event::modem_line,
                                 When::during_the_wait, {.line_status = true}});
}

// "HH:MM:SS" as seconds since midnight.
long seconds_of(const std::string& time_of_day) {
  return std::stol(time_of_day.substr(0, 2)) * 3600 + std::stol(time_of_day.substr(3, 2)) * 60 +
         std::stol(time_of_day.substr(6, 2));
}

// Nothing else happens: the wait ends on the second it names, counted from the last
// reading of the time of day.
TEST_P(WaitContract, EndsAtTheSecondItNames) {
  Platform& platform = driver->platform();
  const long first = seconds_of(platform.time_of_day());
  platform.wait({.keys = true, .caller_input = true, .line_status = true, .seconds = 1});
  const long reached = seconds_of(platform.time_of_day());
  if (reached < first) GTEST_SKIP() << "midnight passed";
  EXPECT_EQ(reached, first + 1);
}

// The simulated machine: events during a wait are scheduled a second after it begins.
class SimWaitDriver : public WaitDriver {
 public:
  SimWaitDriver() {
    sim_.registers[status_port] = modem_register::carrier | modem_register::cts;
    sim_.open_serial("COM1:2400,N,8,1");
  }
  Platform& platform() override { return sim_; }
  void make(Event event) override {
    switch (event) {
      case Event::sysop_key:
        sim_.type("k");
        break;
      case Event::caller_byte:
        sim_.receive("c");
        break;
      case Event::hang_up:
      case Event::modem_line:
        sim_.registers[status_port] &= static_cast<std::uint8_t>(~modem_register::carrier);
        break;
    }
  }
  void make_during_next_wait(Event event) override {
    sim_.at(sim_.time() + 1, [this, event] { make(event); });
  }
  long long clock_milliseconds() override { return sim_.time() * 1000LL; }

 private:
  SimPlatform sim_;
};

INSTANTIATE_TEST_SUITE_P(Simulated, WaitContract,
                         ::testing::Values(WaitMachine{
                             "Simulated", [] { return std::make_unique<SimWaitDriver>(); }}),
                         wait_machine_name);

}  // namespace
}  // namespace korvane
