/*
 * Tests the input engine on the simulated platform in its three modes. The tests cover ";" answers
 * handed out through the type-ahead queue, erasing, the 255-character limit and key precedence
 * between keyboard and modem. They also cover the five-minute inactivity ending, the Enter pause
 * and a hot key pressed during a long wait. TestDoor(false) runs a local-mode visit, in which the
 * modem is never read.
 */
#include "terminal/input.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/exit_status.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"

namespace korvane {
namespace {

using testing::TestDoor;

std::string line_input(CallerTerminal& terminal, std::string_view prompt = {}) {
  return input_engine(terminal, input_mode::line, prompt);
}

// The whole line "A;B" is echoed, but only "A" is returned. The rest goes to type_ahead as "B"
// plus one carriage return.
TEST(Input, SemicolonAnswersAreHandedOutOneByOne) {
  TestDoor t;
  t.sim.type("A;B\r");
  EXPECT_EQ(line_input(t.terminal), "A");
  EXPECT_EQ(t.row(1), "A;B");
  EXPECT_EQ(t.door.screen.type_ahead, "B\r");

  // The queued answer comes back at once, echoed, and its CR writes a line end.
  long before = t.sim.time();
  t.sim.sent.clear();
  EXPECT_EQ(line_input(t.terminal), "B");
  // Keys from type_ahead are taken without waiting, so the simulated clock does not move.
  EXPECT_EQ(t.sim.time(), before);
  EXPECT_EQ(t.sim.sent, "B\r\n");
  EXPECT_EQ(t.row(2), "B");
  EXPECT_EQ(t.door.screen.type_ahead, "");

  // Then the keyboard is read again.
  t.sim.type("C\r");
  EXPECT_EQ(line_input(t.terminal), "C");
}

TEST(Input, TrailingSemicolonGivesAnEmptyNextAnswer) {
  TestDoor t;
  // "A;" leaves an empty remainder, so type_ahead holds only "\r", and the next call returns "" at
  // once.
  t.sim.type("A;\r");
  EXPECT_EQ(line_input(t.terminal), "A");
  EXPECT_EQ(line_input(t.terminal), "");
  EXPECT_FALSE(t.sim.keys_pending());
  EXPECT_EQ(t.door.screen.type_ahead, "");
}

TEST(Input, UpperCaseFormConvertsEachAnswerWhenReturned) {
  TestDoor t;
  t.sim.type("a;b\r");
  EXPECT_EQ(read_upper(t.terminal, input_mode::line), "A");
  // Upper-casing applies only to the returned answer; the queued "b" stays lower case.
  EXPECT_EQ(t.door.screen.type_ahead, "b\r");
  EXPECT_EQ(read_upper(t.terminal, input_mode::line), "B");
}

TEST(Input, PromptIsWrittenAndOutputStateReset) {
  TestDoor t;
  t.door.screen.line_counter = 7;
  t.sim.type("x\r");
  line_input(t.terminal, "Target? ");
  EXPECT_EQ(t.row(1), "Target? x");
  EXPECT_EQ(t.sim.sent.substr(0, 9), "Target? x");
  // The line end after Enter counts once, from the reset at the start of the call.
  EXPECT_EQ(t.door.screen.line_counter, 1);
  EXPECT_EQ(t.door.screen.write_in_progress, "");
  EXPECT_EQ(t.door.screen.pending_colour, "");
  EXPECT_EQ(t.door.screen.no_newline, 0);
}

TEST(Input, BackspaceErasesOnlyWhatWasTyped) {
  TestDoor t;
  // Character 7 erases like backspace; the remote erase goes out as one piece.
  t.sim.type("\bAB\bC\aD\r");
  EXPECT_EQ(line_input(t.terminal), "AD");
  EXPECT_EQ(t.sim.sent, "AB\b \bC\b \bD\r\n");
  EXPECT_EQ(t.sim.pieces, (std::vector<std::string>{"", "", "A", "B", "\b \b", "C", "\b \b",
                                                    "D", "", "\r", "\n"}));
  EXPECT_EQ(t.row(1), "AD");
}

TEST(Input, LongestAnswerKeeps255CharactersButEchoesAll) {
  TestDoor t;
  // All 256 keys are echoed, but the answer stops growing at 255.
  t.sim.type(std::string(256, 'x') + "\r");
  EXPECT_EQ(line_input(t.terminal).size(), 255u);
  EXPECT_EQ(std::count(t.sim.sent.begin(), t.sim.sent.end(), 'x'), 256);
}

TEST(Input, Character127IsPrintable) {
  TestDoor t;
  // Printable means a first byte of 32 or more, so 127 is stored and echoed.
  t.sim.type("\x7f\r");
  EXPECT_EQ(line_input(t.terminal), "\x7f");
  EXPECT_EQ(t.sim.sent, "\x7f\r\n");
}

TEST(Input, SingleKeyEndsOnTheFirstPrintableKeyWithoutEcho) {
  TestDoor t;
  // The extended key starts with a zero byte and ESC is below 32, so both are skipped as
  // unprintable. In single-key mode "q" ends the call without echo.
  t.sim.press({std::string("\0K", 2), 0, scan::left});  // no hot key: ignored
  t.sim.type("\x1bq");
  EXPECT_EQ(input_engine(t.terminal, input_mode::single_key), "q");
  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.sim.sent, "");

  // Enter gives an empty answer and a line end.
  t.sim.type("\r");
  EXPECT_EQ(input_engine(t.terminal, input_mode::single_key), "");
  EXPECT_EQ(t.sim.sent, "\r\n");
}

TEST(Input, KeyPollReturnsAtOnceWithWhateverIsWaiting) {
  TestDoor t;
  // With no key waiting, the poll stores the empty key and returns at once.
  EXPECT_EQ(input_engine(t.terminal, input_mode::key_poll), "");
  EXPECT_EQ(t.sim.console().row(), 1);
  EXPECT_EQ(t.sim.sent, "");

  t.sim.press({std::string("\0K", 2), 0, scan::left});
  EXPECT_EQ(input_engine(t.terminal, input_mode::key_poll), std::string("\0K", 2));
}

TEST(Input, ModemKeysCountAndLocalKeyboardWins) {
  TestDoor t;
  t.sim.receive("m");
  t.sim.type("k");
  // Both sources hold a key, and take_key reads the keyboard first; the modem's "m" comes on the
  // next call.
  EXPECT_EQ(input_engine(t.terminal, input_mode::single_key), "k");
  EXPECT_EQ(input_engine(t.terminal, input_mode::single_key), "m");
}

TEST(Input, LocalModeIgnoresTheModem) {
  TestDoor t(false);
  t.sim.receive("m");
  t.sim.type("k");
  EXPECT_EQ(input_engine(t.terminal, input_mode::key_poll), "k");
  // In local mode the modem is never read, so "m" stays pending and the second poll returns "".
  EXPECT_EQ(input_engine(t.terminal, input_mode::key_poll), "");
  EXPECT_TRUE(t.sim.modem_input_pending());
}

TEST(Input, FiveMinutesWithoutAnswerEndTheVisitWithTheLineUp) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    TestDoor t(remote);
    // The deadline is set once, at the start of the call, five minutes ahead. Typed keys do not
    // move it, and the exit comes in the first second after now passes it.
    t.sim.type("par");  // a started answer does not move the limit
    long started = t.sim.time();
    EXPECT_EQ(t.status_of([&] { line_input(t.terminal); }), exit_status::inactivity);
    EXPECT_GT(t.sim.time() - started, 300);
    EXPECT_LE(t.sim.time() - started, 301);
    // The message follows "par" on the same row, because the unfinished answer wrote no line end.
    EXPECT_EQ(t.row(1), "parNo input in 5 minutes!  Returning to STARPORT.");
    EXPECT_EQ(t.sim.sent.find("Closing"), std::string::npos);
    EXPECT_EQ(t.row(22), "");
    if (remote) {
      EXPECT_EQ(t.sim.sent, "parNo input in 5 minutes!  Returning to STARPORT.\r\n");
      ASSERT_EQ(t.sim.port_writes.size(), 1u);
      EXPECT_EQ(t.sim.port_writes[0], (std::pair<std::uint16_t, std::uint8_t>{1020, 0x03}));
    } else {
      EXPECT_TRUE(t.sim.port_writes.empty());
    }
  }
}

// Each of "x" and "y" gives a non-empty single-key answer, which keeps the loop going; Enter gives
// "" and ends it.
TEST(Input, EnterPauseSwallowsKeysUntilEnter) {
  TestDoor t;
  t.sim.type("xy\r");
  enter_pause(t.terminal);
  EXPECT_EQ(t.row(1), "Press [ENTER] to continue...");
  // Column 8 is the "E" just after the seven characters of "Press [".
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{8}).foreground, 10);
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 15);
  EXPECT_EQ(t.sim.sent, t.door.screen.colour_table[17] + "Press [" +
                            t.door.screen.colour_table[12] + "ENTER" +
                            t.door.screen.colour_table[17] + "] to continue...\r\n");
  EXPECT_FALSE(t.sim.keys_pending());
}

// The wait sleeps towards the inactivity deadline; a hot key pressed meanwhile runs at
// once, and so does the key that answers.
TEST(Input, HotKeyPressedDuringALongWaitRunsAtOnce) {
  SimPlatform sim;
  DoorState door(sim);
  DoorTerminal caller(door);
  door.facts.local_mode = true;
  const long start = sim.time();
  // The visit deadline is an hour away so that only the keys end the wait.
  door.clock.deadline = start + 3600;
  sim.at(start + 20, [&] { sim.press_function_key(scan::f2); });
  sim.at(start + 40, [&] { sim.type("\r"); });
  long ran_at = 0;
  sim.hot_keys().bind(HotKeys::function(scan::f2), [&] { ran_at = sim.time(); });
  sim.hot_keys().arm(HotKeys::function(scan::f2), true);
  input_engine(caller.terminal(), input_mode::single_key);
  EXPECT_EQ(ran_at, start + 20);
  // The single-key call ends with the Enter typed at 40 seconds.
  EXPECT_EQ(sim.time(), start + 40);
}

}  // namespace
}  // namespace korvane
