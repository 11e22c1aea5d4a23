/*
 * Checks that DoorTerminal sends the visit endings raised inside the writer and the input engine
 * through the door's own exit path. Each case shows this by the closed serial line, the raised DTR
 * and the status words in the visit log.
 */
#include "terminal/door_terminal.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/exit_status.h"
#include "core/visit_log.h"
#include "platform/modem_register.h"
#include "terminal/input.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

// Each way a write or a wait ends the visit goes through the door's own ending: the line
// closed, DTR raised and the visit logged with its status.
TEST(DoorTerminal, WritesAndWaitsEndTheVisitThroughTheDoorsExits) {
  struct Case {
    const char* how;
    std::function<void(testing::TestDoor&)> set_up;
    std::function<void(CallerTerminal&)> step;
    int status;
  };
  // Carrier lost sets the status register to CTS alone. The time limit case puts the deadline one
  // second in the past. The inactivity case types nothing, so the input engine's five minutes run
  // out.
  const Case cases[] = {
      {"carrier lost",
       [](testing::TestDoor& t) { t.sim.registers[testing::status_port] = modem_register::cts; },
       [](CallerTerminal& terminal) { write_line(terminal, "hello"); }, exit_status::carrier_lost},
      {"time limit", [](testing::TestDoor& t) { t.door.clock.deadline = t.sim.time() - 1; },
       [](CallerTerminal& terminal) { write_line(terminal, "hello"); }, exit_status::time_limit},
      {"five minutes without input", [](testing::TestDoor&) {},
       [](CallerTerminal& terminal) { input_engine(terminal, input_mode::line); },
       exit_status::inactivity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testing::TestDoor t;
    // The serial line is opened so that its closing can be checked afterwards.
    t.sim.open_serial("COM1:2400,N,8,1");
    c.set_up(t);
    DoorTerminal door_terminal(t.door);
    // status_of runs the step and gives the status the visit ended with.
    EXPECT_EQ(t.status_of([&] { c.step(door_terminal.terminal()); }), c.status);
    EXPECT_TRUE(t.sim.serial_closed);
    EXPECT_TRUE(t.dtr_raised());
    const std::string log = read_whole_file(t.directory + "/" + visit_log_name);
    // Only the words listed for the expected status must appear in the log.
    for (const auto& [status, words] : exit_status::words) {
      if (status == c.status) {
        EXPECT_NE(log.find(words), std::string::npos) << log;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
