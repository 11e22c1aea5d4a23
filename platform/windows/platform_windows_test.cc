/*
 * Exercises WindowsPlatform on a real console and skips each test when the process has none. Typed
 * key records pass through collect_keys either into armed hot-key handlers or into the door's key
 * queue. Waits end on a typed key or on the clock timer. The shell runs on the console with
 * COMSPEC set to a command, and a wait draws the whole console model onto the console, which is
 * read back cell by cell. Each test builds its own platform over a fresh scratch directory.
 */
#include "platform/windows/platform_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/windows/console_test_support_windows.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::cell_at;
using testing::key_down;
using testing::type_into_console;

class WindowsConsolePlatform : public ::testing::Test {
 protected:
  // Flushing drops input left in the console's buffer, so earlier tests' keys cannot reach this
  // one.
  void SetUp() override {
    if (!console.present()) GTEST_SKIP() << "no console: run the tests in a terminal";
    ::FlushConsoleInputBuffer(console.input);
  }
  static long long milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - start)
        .count();
  }

  testing::TestConsole console;
  ScratchDirectory dir;
};

TEST_F(WindowsConsolePlatform, TypedKeysReachTheDoorAndArmedHotKeysTheirHandlers) {
  WindowsPlatform platform(dir.path());
  std::vector<std::string> ran;
  struct Bound {
    HotKeys::Trigger trigger;
    std::string name;
    bool armed;
  };
  // Up carries ENHANCED_KEY, so shift state 128 matches it. Down without ENHANCED_KEY decodes with
  // shift state 0, the keypad's. F7 is bound but disarmed, so its press reaches the queue.
  const Bound bound[] = {
      {HotKeys::function(scan::f10), "F10", true},
      {HotKeys::combination(8, scan::alt_d), "Alt+D", true},
      {HotKeys::combination(128, scan::up), "Up", true},
      {HotKeys::combination(0, scan::down), "keypad 2", true},
      {HotKeys::function(scan::f7), "F7", false},
  };
  for (const Bound& b : bound) {
    platform.hot_keys().bind(b.trigger, [&ran, name = b.name] { ran.push_back(name); });
    platform.hot_keys().arm(b.trigger, b.armed);
  }
  type_into_console({
      key_down('X', L'x'), key_down(VK_F10, 0), key_down('D', L'd', LEFT_ALT_PRESSED),
      key_down(VK_UP, 0, ENHANCED_KEY), key_down(VK_DOWN, 0), key_down(VK_F7, 0),
      key_down(VK_F3, 0), key_down(VK_RETURN, L'\r'), key_down(0, L'é'),
  });

  EXPECT_TRUE(platform.step_boundary());
  EXPECT_EQ(ran, (std::vector<std::string>{"F10", "Alt+D", "Up", "keypad 2"}));
  // After the captured keys are gone, the queue holds x, F7 as NUL and 65, F3 as NUL and 61, Enter
  // and é; the test then expects an empty string.
  const std::string expected[] = {"x", std::string("\0A", 2), std::string("\0=", 2), "\r",
                                  "\x82", ""};
  for (const std::string& key : expected) EXPECT_EQ(platform.read_key(), key);
}

TEST_F(WindowsConsolePlatform, AWaitBlocksUntilAKeyIsTyped) {
  WindowsPlatform platform(dir.path());
  const auto start = std::chrono::steady_clock::now();
  // Typing from another thread after 300 ms shows that the wait really blocks; the 250 and 5000
  // bounds allow for timer slack.
  std::thread sysop([] {
    std::this_thread::sleep_for(300ms);
    type_into_console({key_down('A', L'a')});
  });
  platform.wait({});
  const long long waited = milliseconds_since(start);
  sysop.join();
  EXPECT_GE(waited, 250);
  EXPECT_LT(waited, 5000);
  EXPECT_EQ(platform.read_key(), "a");
}

TEST_F(WindowsConsolePlatform, AWaitForTheClockEndsAsTheNextSecondBegins) {
  WindowsPlatform platform(dir.path());
  const std::regex time_of_day("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  const std::regex date("[01][0-9]-[0-3][0-9]-[0-9]{4}");
  EXPECT_TRUE(std::regex_match(platform.date(), date)) << platform.date();
  for (long seconds : {1L, 2L}) {
    // time_of_day stores the UTC second that set_clock_timer counts from, so this reading fixes
    // where the wait ends.
    const std::string before = platform.time_of_day();
    ASSERT_TRUE(std::regex_match(before, time_of_day)) << before;
    const auto start = std::chrono::steady_clock::now();
    Platform::WakeOn wake;
    wake.seconds = seconds;
    platform.wait(wake);
    const long long waited = milliseconds_since(start);
    const std::string after = platform.time_of_day();
    const auto second_of = [](const std::string& t) {
      return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
             std::stoi(t.substr(6, 2));
    };
    // The modulo covers midnight: 23:59:59 to 00:00:00 gives (0 - 86399 + 86400) % 86400 = 1.
    EXPECT_EQ((second_of(after) - second_of(before) + 86400) % 86400, seconds)
        << before << " to " << after;
    // The timer fires when the target second begins. For one second read at .7, it fires 300 ms
    // later, so the wait is over (seconds - 1) s and at most seconds s.
    EXPECT_GT(waited, (seconds - 1) * 1000 - 50);
    EXPECT_LT(waited, seconds * 1000 + 200);
  }
}

TEST_F(WindowsConsolePlatform, TheShellRunsOnTheConsoleAndTheDoorsScreenComesBack) {
  WindowsPlatform platform(dir.path());
  platform.console().print("the door's screen");
  const std::filesystem::path ran = std::filesystem::path(dir.path()) / "ran.txt";
  // start_shell hands COMSPEC to CreateProcessA as the whole command line, so cmd writes the file
  // and exits, and run_shell returns.
  const std::string command = "cmd.exe /c echo ran> \"" + ran.string() + "\"";
  ASSERT_EQ(::_putenv_s("COMSPEC", command.c_str()), 0);
  platform.run_shell();
  ::_putenv_s("COMSPEC", "");
  EXPECT_TRUE(std::filesystem::exists(ran));
  // The door's text back in cell 1,1 shows that run_shell resumed the renderer and redrew the
  // model after the shell.
  EXPECT_EQ(cell_at(testing::read_console_screen(), 1, 1).Char.UnicodeChar, L't');
}

// A wait draws the console model on the sysop's console: a screen of every glyph in every
// colour, each cell read back from the console.
TEST_F(WindowsConsolePlatform, AWaitDrawsEveryCellOfTheModelOnTheConsole) {
  WindowsPlatform platform(dir.path());
  ConsoleModel& model = platform.console();
  // The bytes the model takes as moves and line ends, not glyphs, and 0, which the
  // console shows as a blank, are written as '*'.
  const std::string moves = std::string(1, '\0') + "\a\n\v\f\r\x1c\x1d\x1e\x1f";
  for (int row = 1; row <= ConsoleModel::rows; ++row) {
    model.move_to(Row{row}, Column{1});
    for (int column = 1; column <= ConsoleModel::columns; ++column) {
      const int cell = (row - 1) * ConsoleModel::columns + column - 1;
      // Bytes repeat every 256 cells; the foreground cycles through 16 colours and the background
      // steps every 16 cells through 8.
      const char byte = static_cast<char>(cell % 256);
      model.set_colour(
          {static_cast<DosColour>(cell % 16), static_cast<DosColour>(cell / 16 % 8)});
      model.print(std::string(1, moves.find(byte) == std::string::npos ? byte : '*'));
    }
  }
  type_into_console({key_down('Z', L'z')});
  // wait_at_most syncs the screen before it finds the key already there, so the model is drawn
  // even though the wait returns at once.
  platform.wait({.keys = true});  // a key already typed ends it at once

  const std::vector<CHAR_INFO> cells = testing::read_console_screen();
  for (int row = 1; row <= ConsoleModel::rows; ++row) {
    std::string shown;
    for (int column = 1; column <= ConsoleModel::columns; ++column) {
      const wchar_t glyph = cell_at(cells, row, column).Char.UnicodeChar;
      // Mapping each glyph back through the code page lets a whole row be compared with row_text.
      shown += static_cast<char>(cp437_byte_of(glyph));
      EXPECT_EQ(cell_at(cells, row, column).Attributes,
                console_attribute(model.cell(Row{row}, Column{column})))
          << row << "," << column;
    }
    EXPECT_EQ(shown, model.row_text(Row{row})) << "row " << row;
  }
  // A spot worked out by hand: cell 201 (row 3, column 42) is byte 201, a double-line
  // corner, light blue (9) on red (4).
  EXPECT_EQ(cell_at(cells, 3, 42).Char.UnicodeChar, L'╔');
  // A console attribute keeps the background in the high nibble and the foreground in the low one:
  // 4 and 9 make 0x49.
  EXPECT_EQ(cell_at(cells, 3, 42).Attributes, 0x49);
}

}  // namespace
}  // namespace korvane
