// The rules every platform shares for sending to the caller, on the simulated machine.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/door_error.h"
#include "platform/sim_platform.h"

namespace korvane {
namespace {

int error_of_send(SimPlatform& sim, std::string_view bytes) {
  try {
    sim.serial_send(bytes);
  } catch (const DoorError& error) {
    return error.number;
  }
  return 0;
}

TEST(SerialSend, ALineThatTakesNothingGivesUpOnceAfterThirtySeconds) {
  SimPlatform sim;
  sim.line_stalled = true;
  const long started = sim.time();
  EXPECT_EQ(error_of_send(sim, "title"), error_number::device_timeout);
  EXPECT_EQ(sim.time() - started, 30);
  // From then on nothing waits on the line: the report of the failure and the exits go
  // through at once, even when the line would take bytes again.
  sim.line_stalled = false;
  EXPECT_EQ(error_of_send(sim, "report"), 0);
  EXPECT_EQ(sim.time() - started, 30);
  EXPECT_EQ(sim.sent, "");
}

// A slow line: each write takes at most a few bytes, and only as many in all as the test
// lets through; it notes when it last took a byte.
class TricklingLine : public SimPlatform {
 public:
  static constexpr std::size_t bytes_per_write = 3;
  std::size_t bytes_it_will_take = std::string::npos;
  long long last_byte_taken_at = -1;  // steady milliseconds
  long long now() { return steady_milliseconds(); }

 protected:
  std::size_t line_write(std::string_view bytes) override {
    const std::size_t taken = SimPlatform::line_write(
        bytes.substr(0, std::min(bytes_per_write, bytes_it_will_take)));
    bytes_it_will_take -= std::min(taken, bytes_it_will_take);
    if (taken > 0) last_byte_taken_at = now();
    return taken;
  }
};

// The thirty seconds count from the last byte the line took, not from the start of the
// send: a line that keeps taking a few bytes every second finishes however long the send,
// and one that stops gives up thirty seconds after its last byte.
TEST(SerialSend, TheStallBoundCountsFromTheLastByteTaken) {
  const std::string long_send(300, '#');  // 100 writes of 3 bytes, one a second
  {
    TricklingLine line;
    const long long started = line.now();
    EXPECT_EQ(error_of_send(line, long_send), 0);
    EXPECT_EQ(line.sent, long_send);
    EXPECT_GE(line.now() - started, 90'000);
  }
  {
    TricklingLine line;
    line.bytes_it_will_take = 60;  // 20 seconds of progress, then nothing
    const long long started = line.now();
    EXPECT_EQ(error_of_send(line, long_send), error_number::device_timeout);
    EXPECT_EQ(line.sent, long_send.substr(0, 60));
    EXPECT_GE(line.last_byte_taken_at - started, 19'000);
    EXPECT_EQ(line.now() - line.last_byte_taken_at, 30'000);
  }
}

TEST(SerialSend, HotKeysRunWhileASendWaitsAndTheirOwnSendsDoNotWait) {
  SimPlatform sim;
  int handled = 0;
  sim.hot_keys().bind(HotKeys::function(scan::f10), [&] {
    ++handled;
    sim.serial_send("goodbye");  // the line takes nothing: dropped, no second wait
  });
  sim.hot_keys().arm(HotKeys::function(scan::f10), true);
  sim.line_stalled = true;
  sim.press_function_key(scan::f10);
  const long started = sim.time();
  EXPECT_EQ(error_of_send(sim, "title"), error_number::device_timeout);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(sim.time() - started, 30);  // the handler's send added no wait of its own
  EXPECT_EQ(sim.sent, "");
}

// The caller's character set applies to whatever the door sends and receives.
TEST(CallerCharsetOnTheLine, SendsAreConvertedForAUtf8Caller) {
  SimPlatform sim;
  sim.serial_send("\xC9\xCD\x18\r\n");
  sim.set_caller_charset(CallerCharset::Kind::utf8);
  sim.serial_send("\xC9\xCD\x18\r\n");
  EXPECT_EQ(sim.sent, "\xC9\xCD\x18\r\n" "╔═↑\r\n");
}

// A character whose bytes arrive apart is no character until its last byte is in, and
// a wait for input does not end for its first bytes alone.
TEST(CallerCharsetOnTheLine, CharacterSplitBetweenArrivalsIsReadOnceWhole) {
  SimPlatform sim;
  sim.set_caller_charset(CallerCharset::Kind::utf8);
  sim.receive("\xE2\x95");
  EXPECT_EQ(sim.serial_waiting(), 0);
  const long before = sim.time();
  sim.time_of_day();
  sim.wait({.caller_input = true, .seconds = 3});
  EXPECT_EQ(sim.time() - before, 3);
  sim.receive("\x94" "5");
  EXPECT_EQ(sim.serial_waiting(), 2);
  EXPECT_EQ(sim.serial_read(), '\xC9');
  // The next key is decoded already: a wait ends at once.
  sim.wait({.caller_input = true, .seconds = 3});
  EXPECT_EQ(sim.time() - before, 3);
  EXPECT_EQ(sim.serial_read(), '5');
  EXPECT_EQ(sim.serial_waiting(), 0);
}

// The caller's terminal keys are read after the character set, whichever it is.
TEST(CallerKeysOnTheLine, CursorKeysReachTheDoorAsKeypadDigitsInBothCharsets) {
  for (const auto kind : {CallerCharset::Kind::cp437, CallerCharset::Kind::utf8}) {
    SimPlatform sim;
    sim.set_caller_charset(kind);
    sim.receive("\x1b[B\x1bOC\x1b[21~\x1b[1;5A5");
    sim.receive(kind == CallerCharset::Kind::utf8 ? "ü" : "\x81");
    std::string keys;
    while (sim.serial_waiting() > 0) keys += sim.serial_read();
    EXPECT_EQ(keys, "2685\x81");
  }
}

// While a sequence is half there, a wait for the caller ends when the rest is overdue,
// within the second instead of at it, sleeping meanwhile: by then a lone ESC is the ESC
// key and the beginning of a sequence is dropped. What arrived before the door looked
// again still completes the sequence. Once nothing is under way, waits are as before.
TEST(CallerKeysOnTheLine, WaitWithAHalfSequenceEndsWhenTheRestIsOverdue) {
  struct Case {
    std::string first, late;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b", "", "\x1b"},
      {"\x1b[1;", "", ""},
      {"\x1b", "[D", "4"},
      {"\x1bO", "C", "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.substr(1) + " then " + c.late);
    SimPlatform sim;
    sim.receive(c.first);
    EXPECT_EQ(sim.serial_waiting(), 0);
    sim.time_of_day();
    const long started = sim.time();
    sim.wait({.caller_input = true, .seconds = 3});
    EXPECT_EQ(sim.time(), started);
    EXPECT_EQ(sim.waits.back().max_milliseconds, CallerKeys::lone_escape_milliseconds);
    sim.receive(c.late);
    std::string keys;
    while (sim.serial_waiting() > 0) keys += sim.serial_read();
    EXPECT_EQ(keys, c.keys);
    sim.wait({.caller_input = true, .seconds = 3});
    EXPECT_EQ(sim.time(), started + 3);
    EXPECT_EQ(sim.waits.back().max_milliseconds, -1);
  }
}

// A sequence whose pieces arrive apart is one key, and no wait ends for its first piece.
TEST(CallerKeysOnTheLine, SequenceSplitBetweenArrivalsIsOneKey) {
  SimPlatform sim;
  sim.receive("\x1b");
  EXPECT_EQ(sim.serial_waiting(), 0);
  sim.receive("[");
  EXPECT_EQ(sim.serial_waiting(), 0);
  sim.receive("5~8");
  EXPECT_EQ(sim.serial_waiting(), 2);
  EXPECT_EQ(sim.serial_read(), '9');
  EXPECT_EQ(sim.serial_read(), '8');
}

}  // namespace
}  // namespace korvane
