/*
 * Tests the ways out of a visit on the simulated door, each run through status_of, which returns
 * the status the process ended with. It checks normal_exit's closing lines, colours, bytes and
 * pause, how the one-argument form picks its status from the tally, and local mode touching no
 * port. It also checks sysop_return fired by F10 in the middle of a line input, the exit pause's
 * count of clock changes, and close_and_release closing files and setting DTR.
 */
#include "exits/exit_paths.h"

#include <gtest/gtest.h>

#include "core/exit_status.h"
#include "core/visit_end.h"
#include "platform/cp437.h"
#include "terminal/input.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"

namespace korvane {
namespace {

using testing::TestDoor;

// This is how rows 22 and 23 should read on screen; STARPORT is the test door's BBS name.
const std::string closing_line = "« Closing Korvane V1.0c and Returning you to STARPORT »";
const std::string support_line = "« Questions about the game? Ask your sysop on this BBS. »";

TEST(NormalExit, ClosingLinesOnRows22And23ThenAPauseOfThreeToFourSeconds) {
  TestDoor t;
  // The serial port is opened so that the test can see normal_exit close it.
  t.sim.open_serial("COM1:2400,N,8,1");
  write_text(t.terminal, "Thanks for playing");
  long started = t.sim.time();
  EXPECT_EQ(t.status_of([&] { normal_exit(t.terminal); }), exit_status::normal);
  EXPECT_EQ(t.row(1), "Thanks for playing");
  EXPECT_EQ(t.row(22), closing_line);
  EXPECT_EQ(t.row(23), support_line);
  // One cell is sampled per colour_write: column 1 is the opening mark, column 3 is the start of
  // "Closing", and column 48 lies inside the BBS name.
  EXPECT_EQ(t.sim.console().cell(Row{22}, Column{1}).foreground, 15);
  EXPECT_EQ(t.sim.console().cell(Row{22}, Column{3}).foreground, 9);
  EXPECT_EQ(t.sim.console().cell(Row{22}, Column{48}).foreground, 12);  // the BBS name
  EXPECT_EQ(t.sim.console().cell(Row{23}, Column{3}).foreground, 6);
  EXPECT_EQ(t.sim.console().cell(Row{23}, Column{33}).foreground, 14);  // the contact
  EXPECT_GE(t.sim.time() - started, 3);
  EXPECT_LE(t.sim.time() - started, 4);

  const auto& colour = t.door.screen.colour_table;
  // The expected bytes are a line end, the cursor move to row 22 column 1, then each colour change
  // ahead of its text, using the door's colour_table sequences.
  EXPECT_NE(t.sim.sent.find("\r\n\x1b[22;1H" + colour[17] + cp437("« ") + colour[9] +
                            "Closing Korvane V1.0c and Returning you to " + colour[14] +
                            "STARPORT" + colour[17] + cp437(" »") + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(t.sim.serial_closed);
  EXPECT_TRUE(t.dtr_raised());
}

TEST(NormalExit, StatusTellsWhetherTheErrorTrapLedThere) {
  TestDoor t;
  // With the flag set, the one-argument normal_exit ends with error_trap instead of normal.
  t.door.tally.error_trap_flag = true;
  EXPECT_EQ(t.status_of([&] { normal_exit(t.terminal); }), exit_status::error_trap);
}

TEST(NormalExit, LocalModeTouchesNoPort) {
  // In local mode nothing goes to the port or the caller, yet the console still shows the closing
  // line.
  TestDoor t(false);
  EXPECT_EQ(t.status_of([&] { normal_exit(t.terminal); }), exit_status::normal);
  EXPECT_TRUE(t.sim.port_writes.empty());
  EXPECT_EQ(t.sim.sent, "");
  EXPECT_EQ(t.row(22), closing_line);
}

TEST(SysopReturn, F10DuringAnInputSaysGoodbyeWithoutPause) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    TestDoor t(remote);
    // F10 is bound and armed as a hot key, so pressing it during input_engine runs sysop_return
    // from inside the input.
    t.sim.hot_keys().bind(HotKeys::function(scan::f10), [&] { sysop_return(t.terminal); });
    t.sim.hot_keys().arm(HotKeys::function(scan::f10), true);
    t.sim.type("B7");
    t.sim.press_function_key(scan::f10);
    long started = t.sim.time();
    EXPECT_EQ(t.status_of([&] { input_engine(t.terminal, input_mode::line, "Your move? "); }),
              exit_status::sysop_return);
    // The clock has not moved, because sysop_return has no exit pause and hastens sends so a
    // silent line cannot hold it up.
    EXPECT_EQ(t.sim.time(), started);
    EXPECT_EQ(t.row(1), "Your move? B7");
    EXPECT_EQ(t.row(2), "");
    EXPECT_EQ(t.row(3), "Sysop has requested that you return to STARPORT");
    EXPECT_EQ(t.row(4), "");
    EXPECT_EQ(t.row(5), "");
    EXPECT_EQ(t.row(6), "« Closing Korvane V1.0c and Returning to STARPORT »");
    EXPECT_EQ(t.row(7), support_line);
    EXPECT_EQ(t.sim.console().cell(Row{3}, Column{1}).foreground, 12);
    EXPECT_EQ(t.sim.console().cell(Row{3}, Column{40}).foreground, 14);
    EXPECT_EQ(t.door.screen.line_counter, 4);  // reset to 1 before the last three lines
    if (remote) {
      EXPECT_TRUE(t.dtr_raised());
    } else {
      // In local mode no port write happens, so there is no DTR to check.
      EXPECT_TRUE(t.sim.port_writes.empty());
    }
  }
}

TEST(ExitPause, EndsAtTheFourthChangeOfTheClock) {
  TestDoor t;
  // With no advance on reads, only the one-second waits move the clock, so each wait is one change
  // and four changes take four seconds.
  t.sim.set_advance_per_read(0);
  long started = t.sim.time();
  exit_pause(t.sim);
  EXPECT_EQ(t.sim.time() - started, 4);
}

TEST(CloseAndRelease, KeepsOtherControlBitsAndRaisesDtr) {
  TestDoor t;
  constexpr std::uint8_t other_bits = 0x0A;
  t.sim.registers[testing::control_port] = other_bits;
  Files& files = t.sim.files();
  // A file is left open, so that the check that follows shows close_and_release closes it.
  files.open_text_append("LOG.TXT");
  EXPECT_EQ(t.status_of([&] { close_and_release(t.door, 42); }), 42);
  EXPECT_EQ(files.open_count(), 0);
  ASSERT_EQ(t.sim.port_writes.size(), 1u);
  // There is exactly one write, and it keeps the register's earlier bits with DTR added.
  EXPECT_EQ(t.sim.port_writes[0].second, other_bits | modem_register::dtr);
}

}  // namespace
}  // namespace korvane
