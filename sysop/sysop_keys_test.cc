// The sysop's hot keys, the drop to DOS and the status bar.
#include "sysop/sysop_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/exit_status.h"
#include "exits/error_trap.h"
#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "terminal/door_terminal.h"
#include "terminal/input.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

constexpr std::uint8_t alt = 8, num_lock = 32, caps_lock = 64, cursor_block = 128;

class SysopHotKeysTest : public ::testing::Test {
 protected:
  SysopHotKeysTest() : platform(scratch.path()), door(platform) {
    platform.set_time(12 * 3600);
    door.facts.local_mode = true;
    door.facts.rate_text = "Local";
    door.facts.player_name = "SYSOP";
    door.facts.bbs_name = "THE HARBOUR BBS";
    door.clock.deadline = 12 * 3600 + 10 * 60;  // ten minutes left
  }

  void press(std::uint8_t shift_state, std::uint8_t scan_code) {
    platform.press({std::string{'\0', static_cast<char>(scan_code)}, shift_state, scan_code});
    platform.step_boundary();
  }
  void press_function_key(std::uint8_t scan_code) {
    platform.press_function_key(scan_code);
    platform.step_boundary();
  }
  // The time-left field: row 24 from column 76.
  std::string time_left_shown() { return platform.console().row_utf8(Row{24}).substr(75, 4); }

  ScratchDirectory scratch;  // the exits write their files here
  SimPlatform platform;
  DoorState door;
  DoorTerminal door_terminal{door};
};

TEST_F(SysopHotKeysTest, TimeKeysMoveTheDeadlineByFiveMinutes) {
  struct Case {
    const char* key;
    std::uint8_t shift_state, scan_code;
    long change;
  };
  const Case cases[] = {
      {"cursor-block Up", cursor_block, scan::up, 300},
      {"cursor-block Down", cursor_block, scan::down, -300},
      {"cursor-block Up, Num Lock", cursor_block | num_lock, scan::up, 300},
      {"cursor-block Down, Num Lock", cursor_block | num_lock, scan::down, -300},
      {"keypad Up", 0, scan::up, 300},
      {"keypad Down", 0, scan::down, -300},
      {"keypad Up, Num Lock (a digit)", num_lock, scan::up, 0},
      {"Shift+Up", 1 | cursor_block, scan::up, 0},
      {"Alt+Down", alt | cursor_block, scan::down, 0},
  };
  set_up_hot_keys(door);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const long before = door.clock.deadline;
    press(c.shift_state, c.scan_code);
    EXPECT_EQ(door.clock.deadline, before + c.change);
    while (!platform.read_key().empty()) {
    }
  }
}

TEST_F(SysopHotKeysTest, ThreeUpPressesAddNineHundredSecondsShownEachTime) {
  set_up_hot_keys(door);
  const long before = door.clock.deadline;
  for (const char* shown : {" 15 ", " 20 ", " 25 "}) {
    press(cursor_block, scan::up);
    EXPECT_EQ(time_left_shown(), shown);
  }
  EXPECT_EQ(door.clock.deadline, before + 900);
}

TEST_F(SysopHotKeysTest, RemovingTimeHasNoLowerBound) {
  set_up_hot_keys(door);
  for (int i = 0; i < 3; ++i) press(0, scan::down);
  EXPECT_EQ(door.clock.deadline, 12 * 3600 - 5 * 60);
  EXPECT_EQ(time_left_shown(), "-5  ");
}

TEST_F(SysopHotKeysTest, KeysThatAreNoHotKeysReachTheReader) {
  set_up_hot_keys(door);
  press(alt | caps_lock, scan::alt_d);  // Alt+D with Caps Lock on
  EXPECT_EQ(platform.shells_run, 0);
  EXPECT_EQ(platform.read_key(), std::string("\0\x20", 2));

  press_function_key(scan::f7);  // no chat: F7 is not armed
  EXPECT_EQ(platform.read_key(), std::string("\0\x41", 2));
  EXPECT_EQ(door.clock.deadline, 12 * 3600 + 10 * 60);

  press_function_key(scan::f8);  // types the escape character
  EXPECT_EQ(platform.read_key(), "\x1b");
}

TEST_F(SysopHotKeysTest, FTwoIsSwallowedAndDoesNothing) {
  set_up_hot_keys(door);
  const std::string row1 = platform.console().row_utf8(Row{1});
  press_function_key(scan::f2);
  EXPECT_EQ(platform.read_key(), "");
  EXPECT_EQ(platform.console().row_utf8(Row{1}), row1);
  EXPECT_EQ(platform.shells_run, 0);
}

TEST_F(SysopHotKeysTest, FTenSendsTheCallerBackToTheBbs) {
  set_up_hot_keys(door);
  try {
    press_function_key(scan::f10);
    FAIL() << "F10 returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.status, exit_status::sysop_return);
  }
}

TEST_F(SysopHotKeysTest, AltDDropsToDosInBothShiftStates) {
  set_up_hot_keys(door);
  press(alt, scan::alt_d);
  EXPECT_EQ(platform.shells_run, 1);
  press(alt | num_lock, scan::alt_d);
  EXPECT_EQ(platform.shells_run, 2);
}

// Remote mode with CTS and carrier up, so that the caller's bytes show as well.
class DropToDosTest : public SysopHotKeysTest {
 protected:
  DropToDosTest() {
    door.facts.local_mode = false;
    door.facts.rate_text = "14400";
    door.facts.player_name = "LONGBEARD THE PIRATE";
    door.facts.modem_control_port = 1020;
    door.facts.modem_status_port = 1022;
    platform.registers[1022] = modem_register::carrier | modem_register::cts;
    door.clock.deadline = 12 * 3600 + 45 * 60 + 30;  // 45 minutes left
    platform.open_serial("COM1:14400,N,8,1,CS,DS,CD");
  }
};

TEST_F(DropToDosTest, RunsTheShellAndDrawsTheStatusBar) {
  door.screen.line_counter = 7;
  drop_to_dos(door_terminal.terminal());

  EXPECT_EQ(platform.shells_run, 1);
  const ConsoleModel& console = platform.console();
  EXPECT_EQ(console.row_utf8(Row{24}),
            " LONGBEARD THE PIRATE           Korvane V1.0c              (14400)          45  ");
  EXPECT_EQ(console.row_utf8(Row{25}),
            " [Alt-D]=Drop to DOS   [F10]=Return to BBS      [F7]=Chat On                    ");
  for (int row : {24, 25}) {
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      EXPECT_EQ(console.cell(Row{row}, Column{column}).foreground, 1);
      EXPECT_EQ(console.cell(Row{row}, Column{column}).background, 15);
    }
  }
  EXPECT_EQ(console.scroll_region_last_row(), 23);
  EXPECT_EQ(door.clock.minutes_left_text, " 45");
  EXPECT_EQ(door.screen.line_counter, 0);

  const std::string& sent = platform.sent;
  const auto dropped = sent.find("Sysop has dropped to DOS.  Please wait...");
  const auto cleared = sent.find('\f', dropped);
  const auto returned = sent.find("Sysop has returned from DOS, You may now resume...");
  ASSERT_NE(dropped, std::string::npos);
  ASSERT_NE(cleared, std::string::npos);  // the status bar clears the caller's screen
  ASSERT_NE(returned, std::string::npos);
  EXPECT_LT(cleared, returned);
  EXPECT_TRUE(sent.ends_with("\r\n \r\n")) << "the blank line after the message";
}

TEST_F(DropToDosTest, TheSysopSeesHowToComeBack) {
  struct ShowsBanner : SimPlatform {
    std::string row1;
    ConsoleModel::Cell type_cell, exit_cell;
    void run_shell() override {
      SimPlatform::run_shell();
      row1 = console().row_utf8(Row{1});
      type_cell = console().cell(Row{1}, Column{21});
      exit_cell = console().cell(Row{1}, Column{26});
    }
  };
  ShowsBanner machine;
  DoorState local(machine);
  local.facts.local_mode = true;
  local.clock.deadline = 12 * 3600 + 600;
  machine.set_time(12 * 3600);
  drop_to_dos(DoorTerminal(local).terminal());
  // Centred on column INT((54 - 13) / 2) = 20.
  const std::string banner = std::string(19, ' ') + " Type EXIT to return to Korvane V1.0c ";
  EXPECT_EQ(machine.row1.substr(0, banner.size()), banner);
  EXPECT_EQ(machine.type_cell, (ConsoleModel::Cell{'T', 14, 1}));  // yellow on blue
  EXPECT_EQ(machine.exit_cell, (ConsoleModel::Cell{'E', 15, 1}));  // bright white on blue
}

TEST_F(DropToDosTest, ACarrierLostInTheShellEndsTheVisit) {
  struct HangsUpDuringShell : SimPlatform {
    using SimPlatform::SimPlatform;
    void run_shell() override {
      SimPlatform::run_shell();
      registers[1022] = modem_register::cts;  // CTS only: the caller is gone
    }
  };
  HangsUpDuringShell machine(scratch.path());
  DoorState remote(machine);
  remote.facts.modem_control_port = 1020;
  remote.facts.modem_status_port = 1022;
  remote.facts.bbs_name = "THE HARBOUR BBS";
  remote.clock.deadline = 12 * 3600 + 600;
  machine.set_time(12 * 3600);
  machine.registers[1022] = modem_register::carrier | modem_register::cts;
  machine.open_serial("COM1:2400,N,8,1,CS,DS,CD");
  try {
    drop_to_dos(DoorTerminal(remote).terminal());
    FAIL() << "the drop to DOS returned without a carrier";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.status, exit_status::carrier_lost);
  }
  EXPECT_EQ(machine.sent.find("Sysop has returned"), std::string::npos);
}

// The hot keys during the door's waits: the time keys while a prompt waits, F10 while the
// error trap reports on a stalled line.

// A prompt that waits sleeps until something can change, yet every check comes out on
// the same clock second as when the door looked several times a second: the inactivity
// exit one second past its deadline, or at once when the clock is set past it; the time
// limit and the warnings at the Enter that writes the next line; the time-left field at
// the second the sysop presses the time key.
TEST(InputWaits, ChecksComeOutOnTheirSecond) {
  struct Event {
    long at;  // seconds after the prompt began
    std::function<void(testing::TestDoor&)> happen;
  };
  struct Case {
    const char* name;
    long time_left;
    std::vector<Event> events;
    int status;       // -1: the prompt returns
    long ends_after;  // seconds after the prompt began
    const char* shown;
  };
  auto type = [](const char* keys) { return [keys](testing::TestDoor& t) { t.sim.type(keys); }; };
  auto set_clock_ahead = [](long seconds) {
    return [seconds](testing::TestDoor& t) { t.sim.set_time(t.sim.time() + seconds); };
  };
  auto press_up = [](testing::TestDoor& t) {
    t.sim.press({std::string{'\0', static_cast<char>(scan::up)}, 128, scan::up});
  };
  const Case cases[] = {
      {"nothing comes", 3600, {}, exit_status::inactivity, 301,
       "No input in 5 minutes!  Returning to STARPORT."},
      {"the clock is set ten minutes on", 3600, {{5, set_clock_ahead(600)}},
       exit_status::inactivity, 605, "No input in 5 minutes!  Returning to STARPORT."},
      {"time runs out while the caller thinks", 100, {{50, type("a")}, {200, type("\r")}},
       exit_status::time_limit, 200, " - TIME LIMIT EXCEEDED!"},
      {"the warning at the Enter", 400, {{250, type("\r")}}, -1, 250,
       "** You have 2 minutes remaining! **"},
      {"the sysop adds time", 3630, {{20, press_up}, {60, type("\r")}}, -1, 60, " 65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestDoor t;
    set_up_hot_keys(t.door);
    const long start = t.sim.time();
    t.door.clock.deadline = start + c.time_left;
    for (const Event& event : c.events)
      t.sim.at(start + event.at, [&t, happen = event.happen] { happen(t); });
    const int status = t.status_of([&] { input_engine(t.terminal, input_mode::line); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(t.sim.time(), start + c.ends_after);
    bool shown = false;
    for (int row = 1; row <= ConsoleModel::rows; ++row)
      shown |= t.row(row).find(c.shown) != std::string::npos;
    EXPECT_TRUE(shown) << c.shown;
  }
}

// F10 on a stalled line ends the visit with the sysop's return, whether it comes while a
// send waits or before the next write; what the line did not take is dropped.
TEST(ErrorTrap, SysopReturnOnAStalledLineEndsAtOnce) {
  for (const bool during_the_wait : {true, false}) {
    SCOPED_TRACE(during_the_wait);
    testing::TestDoor t;
    set_up_hot_keys(t.door);
    t.sim.line_stalled = true;
    const long started = t.sim.time();
    if (during_the_wait)
      t.sim.while_line_waits = [&] {
        if (t.sim.time() == started + 10) t.sim.press_function_key(scan::f10);
      };
    else
      t.sim.press_function_key(scan::f10);
    EXPECT_EQ(
        t.status_of([&] { run_with_error_trap(t.door, [&] { write_line(t.terminal, "hello"); }); }),
        exit_status::sysop_return);
    EXPECT_LE(t.sim.time() - started, during_the_wait ? 11 : 1);
    EXPECT_EQ(t.sim.sent, "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(t.directory) / "REPORT.ERR"));
  }
}

}  // namespace
}  // namespace korvane
