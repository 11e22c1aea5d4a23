/*
 * Runs show_title_screen on a simulated platform and checks what it draws. In local mode the
 * console's 25 rows are matched against a golden text, then colours and the box's edges are
 * checked cell by cell. Long names must be cut to the box, and in remote mode the bytes sent to
 * the caller must carry the same screen. SetUp loads the colour filling and the names before each
 * test; go_remote is called first for the remote case.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "core/door_state.h"
#include "core/text.h"
#include "platform/cp437.h"
#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

// The console rows after right-trimming, rows 1 to 25; rows 24 and 25 stay empty.
const std::vector<std::string> title_screen_rows = {
    "                                         A   B   C   D   E   F   G   H   I   J",
    "                                       ╔═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╦═══╗",
    "                                     1 ║   ║   ║███║   ║   ║   ║   ║   ║   ║   ║",
    "  ╥ │ ╓─┐ ╥─┐ ╥  ┬ ╓─┐ ╥┐ ┬ ╥─┐        ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "  ║┌┘ ║ │ ║ │ ║  │ ║ │ ║│ │ ║        2 ║   ║   ║   ║   ║   ║▒▒▒║   ║███║   ║   ║",
    "  ╟┤  ║ │ ╟┬┘ ║  │ ╟─┤ ║└┐│ ╟─         ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "  ║└┐ ║ │ ║└┐ ╙┐┌┘ ║ │ ║ ││ ║        3 ║   ║███║   ║   ║   ║▒▒▒║   ║   ║   ║   ║",
    "  ╨ │ ╙─┘ ╨ │  └┘  ╨ ┴ ╨ └┘ ╨─┘        ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "  Written by the Korvane Crew        4 ║   ║   ║   ║   ║   ║▒▒▒║   ║   ║███║   ║",
    "                                       ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "  Hide Your Fleet. Hunt Theirs.      5 ║   ║███║   ║   ║   ║▒▒▒║███║   ║   ║   ║",
    "  Rule The Seas Of This Board!         ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "                                     6 ║   ║   ║   ║███║   ║███║   ║   ║   ║   ║",
    " MOON BASE                             ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    " Please Thank THE NIGHT SHIFT SYSOP  7 ║   ║   ║   ║   ║   ║███║   ║   ║███║   ║",
    " For Providing Great Online Games!     ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "                                     8 ║   ║███║   ║   ║   ║   ║   ║   ║   ║   ║",
    "                                       ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "                                     9 ║   ║   ║   ║▒▒▒║   ║   ║███║   ║   ║   ║",
    "                                       ╠═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╬═══╣",
    "                                    10 ║   ║   ║   ║   ║   ║   ║   ║   ║   ║███║",
    "                                       ╚═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╝",
    "Press [ENTER] to continue...",
    "",
    "",
};

class TitleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    colour_filling(door.screen);
    door.clock.deadline = 24 * 3600;
    door.facts.bbs_name = "MOON BASE";
    // 14 characters of " Please Thank " plus these 21 make exactly 35, so the line is neither
    // padded nor cut.
    door.facts.operator_name = "THE NIGHT SHIFT SYSOP";  // 21 characters: no room left
  }
  // Makes the visit remote, with CTS, DSR and carrier all up in the simulated status register at
  // 0x3FE.
  void go_remote() {
    door.facts.local_mode = false;
    door.facts.modem_status_port = 0x3FE;
    sim.registers[0x3FE] = modem_register::cts | modem_register::dsr | modem_register::carrier;
  }

  // Members are built in declaration order, and each needs the one before: sim uses dir's path,
  // door uses sim, door_terminal uses door.
  ScratchDirectory dir;
  SimPlatform sim{dir.path()};
  DoorState door{sim};
  DoorTerminal door_terminal{door};
};

TEST_F(TitleScreen, DrawsTheGoldenScreenAndWaitsForEnter) {
  door.facts.local_mode = true;
  // A stray x comes ahead of the Enter: no key may be left pending afterwards.
  sim.type("x\r");
  show_title_screen(door_terminal.terminal());
  EXPECT_FALSE(sim.keys_pending());

  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(trim_right(sim.console().row_utf8(Row{row})), title_screen_rows[row - 1])
        << "row " << row;

  // The board fills columns 37 to 80 of rows 2 to 22.
  for (int row = 2; row <= 22; ++row) {
    // Column 80 filled and column 36 blank bound the board to columns 37 to 80.
    EXPECT_NE(sim.console().cell(Row{row}, Column{80}).character, ' ') << "row " << row;
    EXPECT_EQ(sim.console().cell(Row{row}, Column{36}).character, ' ') << "row " << row;
  }
  // Each part in its own colour: board light grey, logo light cyan then light blue,
  // credit bright white, tag lines yellow.
  struct Colour {
    int row, column, foreground, background;
  };
  // Each entry is row, column, foreground, background; the logo entries test the first and last
  // columns of each half, 1 and 14, then 15 and 34.
  const Colour colours[] = {
      {1, 41, 7, 0},  {22, 80, 7, 0},  {4, 1, 11, 0},  {8, 14, 11, 0}, {4, 15, 9, 0},
      {8, 34, 9, 0},  {9, 3, 15, 0},   {11, 3, 14, 0}, {12, 3, 14, 0},
  };
  for (const Colour& c : colours) {
    const auto& cell = sim.console().cell(Row{c.row}, Column{c.column});
    EXPECT_EQ(cell.foreground, c.foreground) << "row " << c.row << " column " << c.column;
    EXPECT_EQ(cell.background, c.background) << "row " << c.row << " column " << c.column;
  }
  // The operator box is exactly 35 columns of black on cyan.
  for (int row = 14; row <= 16; ++row) {
    EXPECT_EQ(sim.console().cell(Row{row}, Column{1}).background, 3) << "row " << row;
    EXPECT_EQ(sim.console().cell(Row{row}, Column{35}).background, 3) << "row " << row;
    EXPECT_EQ(sim.console().cell(Row{row}, Column{36}).background, 0) << "row " << row;
  }
}

TEST_F(TitleScreen, CutsNamesThatDoNotFitTheBox) {
  door.facts.local_mode = true;
  door.facts.bbs_name = "THE LONGEST BULLETIN BOARD NAME IN TOWN";  // 39 characters
  door.facts.operator_name = "A SYSOP WITH A VERY LONG NAME";
  sim.type("\r");
  show_title_screen(door_terminal.terminal());
  // The leading blank plus 34 characters of the name fill the 35 columns; column 36 is the gap and
  // column 37 the divider's first blank.
  EXPECT_EQ(sim.console().row_utf8(Row{14}).substr(0, 37), " THE LONGEST BULLETIN BOARD NAME IN  ");
  // Cut after 21 characters, "A SYSOP WITH A VERY L", since " Please Thank " already takes 14 of
  // the box's 35 columns.
  EXPECT_EQ(sim.console().row_utf8(Row{15}).substr(0, 37), " Please Thank A SYSOP WITH A VERY L  ");
}

TEST_F(TitleScreen, SendsTheCallerTheSameScreen) {
  go_remote();
  sim.receive("\r");
  show_title_screen(door_terminal.terminal());

  EXPECT_EQ(sim.sent.substr(0, 1), "\x0c");
  EXPECT_NE(sim.sent.find("\x1b[22;37H" + cp437("   ╚═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╩═══╝") +
                          "\r\n"),
            std::string::npos);
  // The box's colour code goes out once, before its first line; " MOON BASE" is padded by 25
  // blanks to 35.
  EXPECT_NE(sim.sent.find("\x1b[0m\x1b[0;30;46m MOON BASE" + std::string(25, ' ') + "\r\n" +
                          " Please Thank THE NIGHT SHIFT SYSOP\r\n" +
                          " For Providing Great Online Games! \r\n"),
            std::string::npos);
  EXPECT_NE(sim.sent.find("\x1b[23;1H"), std::string::npos);
}

}  // namespace
}  // namespace korvane
