/*
 * Tests the visit clock, carrier supervision, the time limit, the minutes-remaining warnings and
 * the sysop's time-left field on the simulated machine. Each test builds a TestDoor, which starts
 * in remote mode with carrier and CTS up and an hour left, then changes the simulated time, the
 * status register or the deadline. status_of turns an ending into its exit status, and -1 means
 * the visit went on. The console rows, the bytes sent and the port writes show what each check
 * did.
 */
#include "terminal/supervision.h"

#include <gtest/gtest.h>

#include "core/exit_status.h"
#include "platform/modem_register.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"

namespace korvane {
namespace {

using testing::TestDoor;

// Converts a time of day to seconds since midnight: at(23, 59, 50) is 86,390.
constexpr long at(long hours, long minutes, long seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

// clock_seconds keeps counting after midnight: 00:00:05 reads as 86,400 + 5 = 86,405, so deadlines
// set before midnight still compare correctly.
TEST(Clock, GoesOnPastMidnightButNotBackForSmallSteps) {
  TestDoor t;
  t.sim.set_time(at(23, 59, 50));
  EXPECT_EQ(clock_seconds(t.door.platform, t.door.clock), 86390);
  t.sim.set_time(at(0, 0, 5));
  EXPECT_EQ(clock_seconds(t.door.platform, t.door.clock), 86405);
  t.sim.set_time(at(0, 30));
  EXPECT_EQ(clock_seconds(t.door.platform, t.door.clock), 86400 + 1800);
  // A clock set back a little is not a new day.
  t.sim.set_time(at(0, 20));
  EXPECT_EQ(clock_seconds(t.door.platform, t.door.clock), 86400 + 1200);
}

// The rounding goes down on both sides of zero: 119 seconds gives 1, -60 gives -1 and -61 gives
// -2.
TEST(Clock, MinutesLeftRoundDown) {
  struct Case {
    long seconds_to_deadline, minutes;
  };
  for (Case c : {Case{179, 2}, Case{120, 2}, Case{119, 1}, Case{59, 0}, Case{0, 0},
                 Case{-1, -1}, Case{-60, -1}, Case{-61, -2}}) {
    TestDoor t;
    t.door.clock.deadline = t.sim.time() + c.seconds_to_deadline;
    EXPECT_EQ(minutes_left(t.door.platform, t.door.clock), c.minutes) << c.seconds_to_deadline;
  }
}

// The carrier bit alone decides: with every other bit set and carrier clear, the visit ends with
// carrier_lost.
TEST(Carrier, Bit7AloneCountsAsCarrier) {
  TestDoor t;
  t.sim.registers[testing::status_port] = modem_register::carrier;
  EXPECT_EQ(t.status_of([&] { carrier_check(t.terminal); }), -1);
  t.sim.registers[testing::status_port] = static_cast<std::uint8_t>(~modem_register::carrier);
  EXPECT_EQ(t.status_of([&] { carrier_check(t.terminal); }), exit_status::carrier_lost);
}

TEST(Carrier, LossDuringAWriteShowsTheCentredMessageAndKeepsTheLineUp) {
  TestDoor t;
  t.door.facts.bbs_name = "NINECHARS";
  t.sim.open_serial("COM1:2400,N,8,1");
  write_line(t.terminal, "before");
  // The text "lost" has already gone out before the check that follows the send notices the
  // missing carrier, so the loss is seen only after that send.
  t.sim.registers[testing::status_port] = modem_register::cts;  // CTS, no carrier
  t.sim.sent.clear();
  EXPECT_EQ(t.status_of([&] { write_line(t.terminal, "lost"); }), exit_status::carrier_lost);
  EXPECT_EQ(t.row(1), "");
  // BBS_NAME has nine characters, giving column 21, so twenty blanks come before the message.
  EXPECT_EQ(t.row(5), std::string(20, ' ') + "Carrier Dropped - Returning to NINECHARS");
  EXPECT_EQ(t.sim.console().cell(Row{5}, Column{21}).foreground, 12);
  EXPECT_EQ(t.sim.sent, "lost\r\n");  // nothing is sent after the loss
  EXPECT_TRUE(t.sim.serial_closed);
  ASSERT_EQ(t.sim.port_writes.size(), 1u);
  // The ending makes exactly one write to the modem-control port.
  EXPECT_EQ(t.sim.port_writes[0], (std::pair<std::uint16_t, std::uint8_t>{1020, 0x03}));
}

TEST(Carrier, LongBbsNameStartsAtColumnOne) {
  TestDoor t;
  t.door.facts.bbs_name = std::string(60, 'N');
  t.sim.registers[testing::status_port] = 0;
  t.status_of([&] { carrier_check(t.terminal); });
  // The name is clamped to column 1, and the row holds 80 characters: 31 of the message plus 49 of
  // the name.
  EXPECT_EQ(t.row(5), "Carrier Dropped - Returning to " + std::string(49, 'N'));
}

TEST(Carrier, LocalModeNeverLooks) {
  TestDoor t(false);
  t.sim.registers[testing::status_port] = 0;
  EXPECT_EQ(t.status_of([&] { carrier_check(t.terminal); }), -1);
}

// With 170 seconds left, floor(170 / 60) = 2 and the warning fires at once. At start + 80 there
// are 90 seconds left, which gives 1. At start + 150 there are 20 left, which gives 0.
TEST(TimeLimit, WarningsForTwoOneAndZeroMinutesRepeatTheText) {
  TestDoor t;
  long start = t.sim.time();
  t.door.clock.deadline = start + 170;
  write_line(t.terminal, "Fire!");
  EXPECT_EQ(t.row(1), "Fire!");
  EXPECT_EQ(t.row(2), "** You have 2 minutes remaining! **");
  EXPECT_EQ(t.row(3), "Fire!");
  EXPECT_EQ(t.sim.sent,
            "Fire!\r\n** You have 2 minutes remaining! **\n\aFire!\r\n");
  // The warning with its line feed, then the bell, each a piece of its own.
  EXPECT_EQ(t.sim.pieces,
            (std::vector<std::string>{"", "Fire!\r", "\n", "** You have 2 minutes remaining! **\n",
                                      "\a", "", "Fire!\r", "\n"}));
  EXPECT_EQ(t.door.screen.write_in_progress, "");

  // Once per minute.
  write_line(t.terminal, "again");
  // "again" lands on row 4; the count is still 2, so row 5 stays empty.
  EXPECT_EQ(t.row(5), "");

  t.sim.set_time(start + 80);
  write_line(t.terminal, "one");
  EXPECT_EQ(t.row(6), "** You have 1 minutes remaining! **");
  EXPECT_EQ(t.row(7), "one");

  t.sim.set_time(start + 150);
  t.sim.sent.clear();
  write_text(t.terminal, "prompt");
  // write_text leaves no line end, so the warning continues the prompt's row.
  EXPECT_EQ(t.row(8), "prompt** You have 0 minutes remaining! **");
  EXPECT_EQ(t.row(9), "prompt");
  EXPECT_EQ(t.sim.sent, "prompt** You have 0 minutes remaining! **\n\aprompt\r\n");
}

// With 30 seconds left the first check computes 0 minutes, and no warning is printed or sent.
TEST(TimeLimit, NoWarningWhenTheFirstWriteFallsInTheLastMinute) {
  TestDoor t;
  t.door.clock.deadline = t.sim.time() + 30;
  write_line(t.terminal, "late");
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.sim.sent, "late\r\n");
}

// After the 2-minute warning, adding 300 seconds leaves 470 seconds, outside the window. At start
// + 310 there are 160 seconds left, which is 2 again and already announced. At start + 380 there
// are 90, which gives 1.
TEST(TimeLimit, AddedTimeSilencesWarningsAndTwoIsNotRepeated) {
  TestDoor t;
  long start = t.sim.time();
  t.door.clock.deadline = start + 170;
  write_line(t.terminal, "a");
  t.door.clock.deadline += 300;
  write_line(t.terminal, "b");
  EXPECT_EQ(t.row(5), "");
  t.sim.set_time(start + 300 + 10);  // 2 minutes 40 left again
  write_line(t.terminal, "c");
  EXPECT_EQ(t.row(6), "");
  t.sim.set_time(start + 300 + 80);
  write_line(t.terminal, "d");
  EXPECT_EQ(t.row(7), "** You have 1 minutes remaining! **");
}

TEST(TimeLimit, ExceededOnAPromptRepeatsItInRedAndEnds) {
  TestDoor t;
  t.sim.open_serial("COM1:2400,N,8,1");
  t.door.screen.current_colour = 17;
  t.door.clock.deadline = t.sim.time() - 1;
  EXPECT_EQ(t.status_of([&] { write_text(t.terminal, "Your move? "); }), exit_status::time_limit);
  // The prompt is repeated on the same row, followed by the plain message.
  EXPECT_EQ(t.row(1), "Your move? Your move?  - TIME LIMIT EXCEEDED!");
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 7);
  // The repeated prompt, from column 12 on, is light red (12).
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{12}).foreground, 12);
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.sim.sent, "Your move? " + t.door.screen.colour_table[14] +
                            "Your move?  - TIME LIMIT EXCEEDED!\r");
  EXPECT_TRUE(t.sim.serial_closed);
  ASSERT_EQ(t.sim.port_writes.size(), 1u);
  EXPECT_EQ(t.sim.port_writes[0], (std::pair<std::uint16_t, std::uint8_t>{1020, 0x03}));
}

TEST(TimeLimit, LocalModeEndsWithoutTouchingPorts) {
  TestDoor t(false);
  t.door.clock.deadline = t.sim.time() - 60;
  EXPECT_EQ(t.status_of([&] { write_line(t.terminal, "hello"); }), exit_status::time_limit);
  EXPECT_EQ(t.row(2), "hello - TIME LIMIT EXCEEDED!");
  EXPECT_TRUE(t.sim.port_writes.empty());
}

// 23:50 is 85,800, so the deadline is 87,540. At 00:10 the clock reads 87,000, with 540 seconds
// left and no warning. At 00:17 it reads 87,420, with 120 left, which gives 2. At 00:19:01 it
// reads 87,541, which is past the deadline.
TEST(Midnight, AVisitAcrossMidnightMeetsItsTimeLimit) {
  TestDoor t;
  t.sim.set_time(at(23, 50));
  t.door.clock.deadline = clock_seconds(t.door.platform, t.door.clock) + 30 * 60 - 60;  // 87,540
  t.sim.set_time(at(0, 10));
  write_line(t.terminal, "still here");
  EXPECT_EQ(t.row(2), "");
  t.sim.set_time(at(0, 17));
  write_line(t.terminal, "warned");
  EXPECT_EQ(t.row(3), "** You have 2 minutes remaining! **");
  t.sim.set_time(at(0, 19, 1));
  EXPECT_EQ(t.status_of([&] { write_line(t.terminal, "gone"); }), exit_status::time_limit);
}

// An input wait begun at 23:58 still ends with the inactivity status within 301 seconds, even
// though midnight passes during it.
TEST(Midnight, AnInputBegunBeforeMidnightStillTimesOut) {
  TestDoor t;
  t.sim.set_time(at(23, 58));
  t.door.clock.deadline = clock_seconds(t.door.platform, t.door.clock) + 3600;
  long started = t.sim.time();
  EXPECT_EQ(t.status_of([&] { input_engine(t.terminal, input_mode::single_key); }),
            exit_status::inactivity);
  EXPECT_LE(t.sim.time() - started, 301);
}

// With 630 seconds left the field shows " 10" from column 76, in blue on bright white. The cursor
// position, its visibility, the yellow colour and the 23-row scroll region all come back
// afterwards.
TEST(TimeLeftField, RedrawsOnlyChangedMinutesAndRestoresTheCursor) {
  TestDoor t;
  t.door.clock.deadline = t.sim.time() + 10 * 60 + 30;
  ConsoleModel& console = t.sim.console();
  console.move_to(Row{5}, Column{7});
  time_left_field(t.door.platform, t.door.clock);
  EXPECT_EQ(console.row_utf8(Row{24}).substr(75), " 10  ");
  EXPECT_EQ(console.cell(Row{24}, Column{76}).background, 15);
  EXPECT_EQ(console.cell(Row{24}, Column{77}).foreground, 1);
  EXPECT_EQ(t.door.clock.minutes_left_text, " 10");
  EXPECT_EQ(console.row(), 5);
  EXPECT_EQ(console.column(), 7);
  EXPECT_TRUE(console.cursor_visible());
  EXPECT_EQ(console.foreground(), 14);
  EXPECT_EQ(console.scroll_region_last_row(), 23);

  auto generation = console.generation();
  time_left_field(t.door.platform, t.door.clock);
  // An unchanged count leaves the console generation untouched, which shows nothing was drawn.
  EXPECT_EQ(console.generation(), generation);

  t.door.clock.deadline = t.sim.time() - 150;
  time_left_field(t.door.platform, t.door.clock);
  // 150 seconds past the deadline floors to -3, and the blanks clear the leftover digits of " 10".
  EXPECT_EQ(console.row_utf8(Row{24}).substr(75), "-3   ");
}

// A cursor on row 25 sits below the restored region, so it returns on row 23 in the same column.
TEST(TimeLeftField, CursorBelowTheScrollRegionComesBackOnRow23) {
  TestDoor t;
  ConsoleModel& console = t.sim.console();
  console.move_to(Row{25}, Column{10});
  time_left_field(t.door.platform, t.door.clock);
  EXPECT_EQ(console.row(), 23);
  EXPECT_EQ(console.column(), 10);
}

TEST(PlainLine, BypassesTheWriter) {
  TestDoor t;
  // CTS is low, and the write still returns at once.
  t.sim.registers[testing::status_port] = modem_register::carrier;  // CTS low: not waited for
  t.door.screen.pending_colour = "\x1b[1;1H";
  plain_line_to_both_sides(t.door.platform, t.door.facts, "plain");
  EXPECT_EQ(t.sim.sent, "plain\r");
  EXPECT_EQ(t.row(1), "plain");
  EXPECT_EQ(t.door.screen.line_counter, 0);
  EXPECT_EQ(t.door.screen.pending_colour, "\x1b[1;1H");
}

}  // namespace
}  // namespace korvane
