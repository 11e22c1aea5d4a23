/*
 * Tests the writer on the simulated machine: what it prints on the console, what it sends to the
 * caller and in which pieces, and how it counts lines. The tests also cover the pause point for
 * each mode and screen length, and the clear-to-send wait with its one-minute limit. Most tests
 * use a TestDoor in remote mode; one builds its own door so that it can schedule events and bind a
 * hot key.
 */
#include "terminal/writer.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/modem_register.h"
#include "terminal/colour.h"
#include "terminal/test_door.h"

namespace korvane {
namespace {

using testing::TestDoor;

const std::string esc = "\x1b";

TEST(Writer, ColourWriteSendsSequenceThenTextWithoutLineEnd) {
  TestDoor t;
  t.door.screen.current_colour = 3;
  colour_write(t.terminal, Colour::bright_white, "Press [");

  // The colour change goes out as one piece before the text: 4 + 10 bytes of sequence plus the 7
  // of "Press [" make the 21 bytes sent.
  EXPECT_EQ(t.sim.pieces, (std::vector<std::string>{esc + "[0m" + esc + "[1;37;40m", "Press ["}));
  EXPECT_EQ(t.sim.sent.size(), 21u);
  EXPECT_EQ(t.row(1), "Press [");
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 15);
  EXPECT_EQ(t.sim.console().column(), 8);
  EXPECT_EQ(t.door.screen.line_counter, 0);
  EXPECT_EQ(t.door.screen.write_in_progress, "");
  EXPECT_EQ(t.door.screen.pending_colour, "");

  // The line end that follows is an empty colour, an empty text with CR, then LF.
  t.sim.pieces.clear();
  write_line(t.terminal);
  // The line end sends the empty pending colour, the empty text with CR, and the LF, each as its
  // own piece.
  EXPECT_EQ(t.sim.pieces, (std::vector<std::string>{"", "\r", "\n"}));
  EXPECT_EQ(t.door.screen.line_counter, 1);
  EXPECT_EQ(t.sim.console().row(), 2);
  EXPECT_EQ(t.sim.console().column(), 1);
}

// Even empty text without a line end flushes the pending colour to the caller.
TEST(Writer, EmptyTextWithoutLineEndSendsOnlyThePendingColour) {
  TestDoor t;
  t.door.screen.pending_colour = esc + "[5;5H";
  write_text(t.terminal, "");
  EXPECT_EQ(t.sim.sent, esc + "[5;5H");
  EXPECT_EQ(t.door.screen.line_counter, 0);
  EXPECT_EQ(t.door.screen.no_newline, 0);
}

// Code page 437 bytes above 127 are sent as they are and shown as their block characters locally.
TEST(Writer, BytesAbove127ReachTheCallerUnchanged) {
  TestDoor t;
  write_line(t.terminal, cp437("█▒░"));
  EXPECT_EQ(t.sim.sent, "\xDB\xB1\xB0\r\n");
  EXPECT_EQ(t.row(1), "█▒░");
}

// In local mode nothing reaches the line, and the pending colour is kept rather than cleared.
TEST(Writer, LocalModeLeavesLineAndPendingColourAlone) {
  TestDoor t(false);
  t.sim.registers[testing::status_port] = 0;  // no CTS, no carrier: must not matter
  t.door.screen.pending_colour = esc + "[1;1H";
  write_line(t.terminal, "hello");
  write_text(t.terminal, "");
  EXPECT_EQ(t.sim.sent, "");
  EXPECT_TRUE(t.sim.pieces.empty());
  EXPECT_TRUE(t.sim.port_writes.empty());
  EXPECT_EQ(t.door.screen.pending_colour, esc + "[1;1H");
  EXPECT_EQ(t.row(1), "hello");
}

// A remote screen of 24 lines gives a pause point of 22, while local mode always gives 21. A pause
// is seen as the line counter dropping back to 0. Lengths of "0" and "1", and the non-numeric
// values, give a pause point below 1, which is never reached.
TEST(Writer, PausePointDependsOnModeAndScreenLength) {
  struct Case {
    bool remote;
    std::string screen_length;
    long lines_before_pause;  // 0: never pauses within 40 lines
  };
  const Case cases[] = {
      {true, "24", 22}, {true, "25", 23}, {false, "24", 21}, {false, "50", 21},
      {true, "0", 0},   {true, "1", 0},   {true, "", 0},     {true, "many", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_length + (c.remote ? " remote" : " local"));
    TestDoor t(c.remote);
    t.door.facts.drop_lines[drop_line::screen_length] = c.screen_length;
    long paused_at = 0;
    for (long line = 1; line <= 40 && paused_at == 0; ++line) {
      write_line(t.terminal, "x");
      if (t.door.screen.line_counter == 0) paused_at = line;
    }
    EXPECT_EQ(paused_at, c.lines_before_pause);
  }
}

// A write without a line end does not add to the counter, but the counter already at 22 meets the
// pause point, so the pause still runs.
TEST(Writer, PausePointCountsWritesWithoutLineEndToo) {
  TestDoor t;
  t.door.screen.line_counter = 22;
  write_text(t.terminal, "prompt");
  EXPECT_EQ(t.door.screen.line_counter, 0);
}

// CTS stays low, so the wait before the pending colour gives up after 60 to 61 simulated seconds,
// and nothing is sent.
TEST(Writer, ClearToSendIsAwaitedForAMinuteAtMost) {
  TestDoor t;
  t.sim.registers[testing::status_port] = modem_register::carrier;  // carrier, CTS low
  long started = t.sim.time();
  try {
    write_line(t.terminal, "stuck");
    FAIL() << "the write returned";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::device_timeout);
  }
  EXPECT_GE(t.sim.time() - started, 60);
  EXPECT_LE(t.sim.time() - started, 61);
  EXPECT_EQ(t.sim.sent, "");
}

// The wait for CTS sleeps on the modem lines: it returns on the second the modem raises
// CTS, and runs a hot key pressed meanwhile at once.
TEST(Writer, ClearToSendWaitWakesForTheModemAndForHotKeys) {
  // The wait sleeps on the line-status wake only; the F2 press at start + 3 runs its hot key at
  // that moment, and raising CTS at start + 7 ends the wait.
  SimPlatform sim;
  DoorState door(sim);
  DoorTerminal caller(door);
  door.facts.modem_status_port = testing::status_port;
  sim.registers[testing::status_port] = modem_register::carrier;
  const long start = sim.time();
  sim.at(start + 3, [&] { sim.press_function_key(scan::f2); });
  sim.at(start + 7, [&] { sim.registers[testing::status_port] = testing::cts_and_carrier; });
  long ran_at = 0;
  sim.hot_keys().bind(HotKeys::function(scan::f2), [&] { ran_at = sim.time(); });
  sim.hot_keys().arm(HotKeys::function(scan::f2), true);
  wait_for_clear_to_send(caller.terminal());
  EXPECT_EQ(ran_at, start + 3);
  EXPECT_EQ(sim.time(), start + 7);
  ASSERT_FALSE(sim.waits.empty());
  EXPECT_TRUE(sim.waits.front().wake.line_status);
  EXPECT_FALSE(sim.waits.front().wake.caller_input) << "characters from the caller wait";
}

// Once the error trap flag is set, the write goes out with CTS low, and no simulated time passes.
TEST(Writer, NoClearToSendWaitOnceTheErrorTrapIsEntered) {
  TestDoor t;
  t.sim.registers[testing::status_port] = modem_register::carrier;
  t.door.tally.error_trap_flag = true;
  long started = t.sim.time();
  write_line(t.terminal, "report");
  EXPECT_EQ(t.sim.sent, "report\r\n");
  EXPECT_EQ(t.sim.time(), started);
}

}  // namespace
}  // namespace korvane
