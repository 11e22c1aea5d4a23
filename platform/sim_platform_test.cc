// The simulated machine that the door's tests stand on: clock, waits, scripted keys with
// hot keys, the serial line and the end of the process.
#include "platform/sim_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace korvane {
namespace {

TEST(SimPlatform, ClockAdvancesAfterEveryReadingAndShowsTheTimeOfDay) {
  SimPlatform platform;
  // 86398 seconds, two seconds before midnight.
  platform.set_time(23 * 3600 + 59 * 60 + 58);
  platform.set_advance_per_read(1);
  EXPECT_EQ(platform.time_of_day(), "23:59:58");
  EXPECT_EQ(platform.time_of_day(), "23:59:59");
  // The third reading sees 86400, shown as midnight; the advance after it leaves the count at
  // 86401.
  EXPECT_EQ(platform.time_of_day(), "00:00:00");
  EXPECT_EQ(platform.time(), 86401) << "the count of seconds is not reduced";
  platform.set_advance_per_read(0);
  platform.set_time(9 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(platform.time_of_day(), "09:05:07");
  // With no advance, repeated readings show the same second.
  EXPECT_EQ(platform.time_of_day(), "09:05:07");
  EXPECT_EQ(platform.date(), "03-15-1994");
}

// A wait sleeps to the second it names, counted from the last reading of the clock, or to
// the next scheduled event when that comes first; what it waits for ends it at once.
TEST(SimPlatform, WaitsSleepToTheirSecondOrTheNextEvent) {
  SimPlatform platform;
  platform.set_time(1000);
  platform.time_of_day();
  // Counted from the reading at 1000, the five seconds end at 1005.
  platform.wait({.seconds = 5});
  EXPECT_EQ(platform.time(), 1005);
  // The last reading is still at 1000, so second 1002 has passed and the clock does not move.
  platform.wait({.seconds = 2});
  EXPECT_EQ(platform.time(), 1005) << "no reading since: the second has come already";

  bool rang = false;
  platform.at(1008, [&] { rang = true; });
  platform.time_of_day();
  // The event at 1008 comes before the deadline at 1308, so the clock stops there and the event
  // runs.
  platform.wait({.seconds = 300});
  EXPECT_TRUE(rang);
  EXPECT_EQ(platform.time(), 1008) << "the event ends the wait";

  platform.type("k");
  platform.time_of_day();
  // Counted from the reading at 1008, the pending key is ignored and the clock moves to 1009.
  platform.wait({.seconds = 1});
  EXPECT_EQ(platform.time(), 1009) << "a key does not end a wait that does not ask for keys";
  // keys is asked for and a key is pending, so the wait ends with the clock unchanged.
  platform.wait({.keys = true, .seconds = 60});
  EXPECT_EQ(platform.time(), 1009) << "a waiting key ends the wait at once";
  EXPECT_EQ(platform.read_key(), "k");

  platform.receive("x");
  // The received byte is pending, and caller input is asked for, so this too ends at once.
  platform.wait({.caller_input = true, .seconds = 60});
  EXPECT_EQ(platform.time(), 1009);
  // Every wait is recorded, including those that ended at once: six calls in all.
  ASSERT_EQ(platform.waits.size(), 6u);
  EXPECT_TRUE(platform.waits.back().wake.caller_input);
  EXPECT_EQ(platform.waits.back().ended_at, 1009);
}

TEST(SimPlatform, WaitsThatNothingCanEndFailTheTest) {
  SimPlatform platform;
  // Nothing scripted, no seconds and no events leave nothing to end the wait, so it throws before
  // any time passes.
  EXPECT_THROW(platform.wait({.keys = true, .caller_input = true}), SimulationStalled);
  platform.set_stall_limit(10);
  platform.time_of_day();
  // Eleven idle seconds pass the limit of ten, so the move of the clock throws.
  EXPECT_THROW(platform.wait({.seconds = 11}), SimulationStalled);
}

TEST(SimPlatform, ModemInputIsReadInOrder) {
  SimPlatform platform;
  platform.receive("xy");
  // Both received bytes count as waiting until read, and reads take them from the front.
  EXPECT_EQ(platform.serial_waiting(), 2);
  EXPECT_EQ(platform.serial_read(), 'x');
  EXPECT_EQ(platform.serial_read(), 'y');
  EXPECT_EQ(platform.serial_waiting(), 0);
  EXPECT_FALSE(platform.modem_input_pending());
}

TEST(SimPlatform, HotKeyScriptedAfterKeysActsOnceThoseKeysWereRead) {
  SimPlatform platform;
  std::vector<std::string> log;
  // F10 is bound and armed as a hot key, while F8 is given soft-key text.
  platform.hot_keys().bind(HotKeys::function(scan::f10), [&] { log.push_back("f10"); });
  platform.hot_keys().arm(HotKeys::function(scan::f10), true);
  platform.hot_keys().set_soft_key(scan::f8, "\x1B");
  platform.type("ab");
  platform.press_function_key(scan::f10);
  platform.press_function_key(scan::f8);

  // 'a' is at the front, so the scan stops before F10 is reached.
  platform.step_boundary();
  EXPECT_TRUE(log.empty()) << "the hot key waits behind the typed keys";
  EXPECT_EQ(platform.read_key(), "a");
  platform.step_boundary();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(platform.read_key(), "b");
  // With both typed keys read, F10 reaches the front and runs. F8 is left in the queue as its
  // soft-key text.
  platform.step_boundary();
  EXPECT_EQ(log, (std::vector<std::string>{"f10"}));
  EXPECT_EQ(platform.read_key(), "\x1B") << "F8 types its soft-key text";
  // An empty script reads as an empty string.
  EXPECT_EQ(platform.read_key(), "");
  platform.step_boundary();
  // F10 ran once and was dropped; nothing is left to run it again.
  EXPECT_EQ(log.size(), 1u);
}

TEST(SimPlatform, SerialBytesAreCapturedInThePiecesSent) {
  SimPlatform platform;
  platform.open_serial("COM2:2400,N,8,1,CS,DS,CD");
  EXPECT_TRUE(platform.serial_is_open());
  platform.serial_send("\x1B[0m");
  platform.serial_send("Hello\r");
  // The std::string with a length keeps the trailing NUL, which a plain string literal would cut
  // off.
  platform.serial_send(std::string("\xB3\0", 2));
  // 4 + 6 + 2 bytes, in the order sent.
  EXPECT_EQ(platform.sent, std::string("\x1B[0mHello\r\xB3\0", 12));
  // One piece is expected for each serial_send call.
  EXPECT_EQ(platform.pieces,
            (std::vector<std::string>{"\x1B[0m", "Hello\r", std::string("\xB3\0", 2)}));
  EXPECT_EQ(platform.open_description, "COM2:2400,N,8,1,CS,DS,CD");
}

TEST(SimPlatform, EndProcessClosesEverythingAndThrowsTheStatus) {
  ScratchDirectory scratch;
  std::filesystem::path directory = scratch.path();
  {
    SimPlatform platform(directory.string());
    platform.open_serial("COM1:19200,N,8,1,CS,DS,CD");
    FileHandle log = platform.files().open_text_append("REPORT.ERR");
    // The file ends up six bytes long: the four letters and two more for the line end.
    platform.files().write_line(log, "line");
    try {
      // end_process is expected to throw ProcessEnded rather than return.
      platform.end_process(3);
      ADD_FAILURE() << "end_process returned";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.status, 3);
    }
    // After end_process, no file is left open and the line is closed.
    EXPECT_EQ(platform.files().open_count(), 0);
    EXPECT_TRUE(platform.serial_closed);
    EXPECT_FALSE(platform.serial_is_open());
  }
  // Checked after the platform is gone, so the file on disk still holds the line written before
  // the process ended.
  EXPECT_EQ(std::filesystem::file_size(directory / "REPORT.ERR"), 6u);
}

}  // namespace
}  // namespace korvane
