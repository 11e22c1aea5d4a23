/*
 * Tests the colour table, colour writes, the cursor move and the screen clear against the
 * simulated platform of TestDoor. Each test checks what reached the caller (sim.sent) and what the
 * console cells and cursor show. A fresh TestDoor already has the colour table filled for a remote
 * caller, and TestDoor(false) gives a local-mode visit. The mono and clear tests change the
 * graphics drop line and the charset before they act.
 */
#include "terminal/colour.h"

#include <gtest/gtest.h>

#include "terminal/test_door.h"
#include "terminal/writer.h"

namespace korvane {
namespace {

using testing::TestDoor;

const std::string esc = "\x1b";

// TestDoor fills the table itself, so the entries are checked without a call to colour_filling.
TEST(Colour, FillingHoldsResetAndColourOrBlinkForCode20) {
  TestDoor t;
  EXPECT_EQ(t.door.screen.colour_table[1], esc + "[0m" + esc + "[0;34;40m");
  EXPECT_EQ(t.door.screen.colour_table[17], esc + "[0m" + esc + "[1;37;40m");
  EXPECT_EQ(t.door.screen.colour_table[19], esc + "[0m" + esc + "[0;30;47m");
  EXPECT_EQ(t.door.screen.colour_table[20], esc + "[5m" + esc + "[1;31;0m");
  // Fourteen characters: ESC "[0m" is four, and ESC with a nine-character sequence such as
  // "[0;34;40m" is ten. Code 20 is left out because its lead and sequence differ.
  for (int code = 1; code <= 19; ++code) EXPECT_EQ(t.door.screen.colour_table[code].size(), 14u);
  mono_filling(t.door.screen);
  for (int code = 1; code <= 20; ++code) EXPECT_EQ(t.door.screen.colour_table[code], "");
}

// The expected numbers are the console's own: code 10 is foreground 1 on background 3, and code 18
// is 0 on 4. The blinking code 20 shows as 28, which is light red's 12 (code 14) plus 16.
TEST(Colour, ConsoleColoursAreTheirOwnNumbering) {
  struct Case {
    int code, foreground, background;
  };
  for (Case c : {Case{1, 1, 0}, Case{10, 1, 3}, Case{11, 0, 3}, Case{12, 10, 0},
                 Case{14, 12, 0}, Case{16, 14, 0}, Case{18, 0, 4}, Case{20, 28, 0}}) {
    EXPECT_EQ(console_colour_of(c.code).cell_foreground(), c.foreground) << c.code;
    EXPECT_EQ(console_colour_of(c.code).cell_background(), c.background) << c.code;
  }
}

// The second magenta write finds current_colour already 5, so no table entry goes out in front of
// "two".
TEST(Colour, RepeatedColourIsSentOnce) {
  TestDoor t;
  colour_write(t.terminal, Colour::magenta, "one");
  colour_write(t.terminal, Colour::magenta, "two");
  EXPECT_EQ(t.sim.sent, t.door.screen.colour_table[5] + "one" + "two");
  EXPECT_EQ(t.row(1), "onetwo");
  // Column 4 holds the "t" of "two", written without setting the colour again, yet still magenta.
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{4}).foreground, 5);

  // Unchanged code and empty buffer: nothing at all goes out.
  t.sim.sent.clear();
  colour_write(t.terminal, Colour::magenta);
  EXPECT_EQ(t.sim.sent, "");
}

// The blinking write sends its own entry, then the bright white entry from the recursive
// colour_write.
TEST(Colour, BlinkingTextReturnsToBrightWhite) {
  TestDoor t;
  colour_write(t.terminal, Colour::blinking_light_red, "HIT");
  EXPECT_EQ(t.sim.sent, t.door.screen.colour_table[20] + "HIT" + t.door.screen.colour_table[17]);
  EXPECT_EQ(t.door.screen.current_colour, 17);
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 28);
  EXPECT_EQ(t.sim.console().foreground(), 15);
  // The trailing bright white has already made code 17 current, so the next bright white write
  // sends its text bare.
  t.sim.sent.clear();
  colour_write(t.terminal, Colour::bright_white, "x");
  EXPECT_EQ(t.sim.sent, "x");
}

// mono_filling empties every entry, so colour writes send text alone, while cursor moves still
// send ESC sequences and the console still gets colour 12.
TEST(Colour, MonoSendsNoColourButStillCursorAndClear) {
  TestDoor t;
  t.door.facts.drop_lines[drop_line::graphics] = "MONO";
  mono_filling(t.door.screen);
  colour_write(t.terminal, Colour::light_red, "red");
  cursor_move(t.terminal, Row{3}, Column{4});
  EXPECT_EQ(t.sim.sent, "red" + esc + "[3;4H");
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 12);
  t.sim.sent.clear();
  screen_clear(t.terminal);
  // The form feed, CR LF from write_line with an empty pending colour, then the home from
  // cursor_move. No ESC [2J is sent, because the caller is MONO and not UTF-8.
  EXPECT_EQ(t.sim.sent, "\f\r\n" + esc + "[1;1H");
}

TEST(Colour, CursorMoveSendsPositionAndMovesConsole) {
  struct Case {
    int row, column;
    std::string sequence;
  };
  for (const Case& c : {Case{22, 1, "[22;1H"}, Case{1, 35, "[1;35H"}, Case{25, 80, "[25;80H"}}) {
    TestDoor t;
    cursor_move(t.terminal, Row{c.row}, Column{c.column});
    EXPECT_EQ(t.sim.sent, esc + c.sequence);
    EXPECT_EQ(t.sim.console().row(), c.row);
    EXPECT_EQ(t.sim.console().column(), c.column);
    // The empty write_text flushes the queued position and empties pending_colour, but it counts
    // no line.
    EXPECT_EQ(t.door.screen.line_counter, 0);
    EXPECT_EQ(t.door.screen.pending_colour, "");
  }
}

TEST(Colour, WriteAtPutsColouredTextAtThePlace) {
  TestDoor t;
  write_at(t.terminal, Row{5}, Column{10}, Colour::yellow, "Fleet");
  EXPECT_EQ(t.sim.sent, esc + "[5;10H" + t.door.screen.colour_table[16] + "Fleet");
  // Nine spaces pad the row because the text starts in column 10.
  EXPECT_EQ(t.row(5), std::string(9, ' ') + "Fleet");
  EXPECT_EQ(t.sim.console().cell(Row{5}, Column{10}).foreground, 14);
}

TEST(Colour, ScreenClearClearsBothScreensAndHomes) {
  TestDoor t;
  write_line(t.terminal, "old text");
  write_line(t.terminal, "more");
  t.sim.sent.clear();
  const int lines_before = t.door.screen.line_counter;
  screen_clear(t.terminal);
  // screen_clear ends its form feed with write_line, which counts one line.
  EXPECT_EQ(t.door.screen.line_counter, lines_before + 1);
  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.sim.console().row(), 1);
  EXPECT_EQ(t.sim.console().column(), 1);
}

// The form feed of a clear is followed by the clear and home sequences wherever the
// caller gets ANSI output; a MONO caller in code page 437 keeps the bare form feed.
TEST(Colour, ScreenClearSendsClearSequencesToEveryCallerButAMonoOneInCp437) {
  using Kind = CallerCharset::Kind;
  // The clear and home sequences ride as the pending colour, so they come before the CR LF of the
  // line end. The ESC [1;1H comes after it, from cursor_move.
  const std::string ansi_clear = "\f" + esc + "[2J" + esc + "[H\r\n" + esc + "[1;1H";
  const std::string bare_clear = "\f\r\n" + esc + "[1;1H";
  const struct {
    const char* graphics;
    Kind charset;
    std::string sent;
  } cases[] = {
      {"COLOR", Kind::cp437, ansi_clear},
      {"COLOR", Kind::utf8, ansi_clear},
      {"MONO", Kind::cp437, bare_clear},
      {"MONO", Kind::utf8, ansi_clear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + (c.charset == Kind::utf8 ? " utf-8" : " cp437"));
    TestDoor t;
    t.door.facts.drop_lines[drop_line::graphics] = c.graphics;
    t.door.facts.caller_charset = c.charset;
    // The simulated caller gets the same charset as the visit's facts.
    t.sim.set_caller_charset(c.charset);
    if (c.graphics == std::string("MONO")) mono_filling(t.door.screen);
    screen_clear(t.terminal);
    EXPECT_EQ(t.sim.sent, c.sent);
  }
}

// With no caller line, the colour's sequence stays queued in pending_colour while the console is
// still coloured.
TEST(Colour, LocalModeKeepsTheQueuedSequence) {
  TestDoor t(false);
  colour_write(t.terminal, Colour::light_blue, "blue");
  EXPECT_EQ(t.door.screen.pending_colour, t.door.screen.colour_table[9]);
  EXPECT_EQ(t.sim.console().cell(Row{1}, Column{1}).foreground, 9);
  EXPECT_EQ(t.sim.sent, "");
}

// check_code throws before any state changes. ADD_FAILURE marks a write that returned.
TEST(Colour, CodeOutsideTheTableIsADoorFault) {
  TestDoor t;
  for (int code : {0, 21, -1}) {
    try {
      colour_write(t.terminal, static_cast<Colour>(code), "x");
      ADD_FAILURE() << code;
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, error_number::illegal_function_call);
    }
  }
}

}  // namespace
}  // namespace korvane
