// The hot-key table: which presses it captures, and how queued handlers run.
#include "platform/hot_key_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The Alt bit of shift_state, as KeyPress lists it.
constexpr std::uint8_t alt = 8;

KeyPress function_key(std::uint8_t scan_code) {
  // An extended key's text is NUL followed by the scan code, here marked as a function key.
  return {std::string{'\0', static_cast<char>(scan_code)}, 0, scan_code, true};
}

KeyPress combination_key(std::uint8_t shift_state, std::uint8_t scan_code) {
  return {std::string{'\0', static_cast<char>(scan_code)}, shift_state, scan_code, false};
}

class HotKeysTest : public ::testing::Test {
 protected:
  // Binds and arms a handler that logs its name.
  void arm(HotKeys::Trigger trigger, const std::string& name) {
    keys.bind(trigger, [this, name] { log.push_back(name); });
    keys.arm(trigger, true);
  }

  HotKeys keys;
  std::vector<std::string> log;
};

TEST_F(HotKeysTest, CapturesOnlyArmedKeysWithTheirExactShiftState) {
  arm(HotKeys::combination(alt, scan::alt_d), "alt-d");
  arm(HotKeys::function(scan::f10), "f10");
  keys.bind(HotKeys::function(scan::f7), [this] { log.push_back("f7"); });  // never armed
  struct Case {
    const char* what;
    KeyPress press;
    bool captured;
  } cases[] = {
      {"Alt+D", combination_key(alt, scan::alt_d), true},
      {"F10", function_key(scan::f10), true},
      {"Alt+D with Caps Lock on", combination_key(alt + 64, scan::alt_d), false},
      {"D's scan code without Alt", combination_key(0, scan::alt_d), false},
      {"disarmed F7", function_key(scan::f7), false},
      {"unbound F2", function_key(scan::f2), false},
      {"ordinary key", KeyPress{"d"}, false},
      {"cursor key", combination_key(128, scan::up), false},
  };
  // Alt+D with Caps Lock gives shift state 72, not 8. Combinations need the exact state, so it
  // passes through, as does an unbound cursor key.
  for (Case& c : cases) {
    std::string text_before = c.press.text;
    EXPECT_EQ(keys.capture(c.press), c.captured) << c.what;
    // No soft keys are set, so no press has its text changed.
    EXPECT_EQ(c.press.text, text_before) << c.what;
  }
  EXPECT_TRUE(log.empty()) << "handlers run only at the boundary";
  keys.dispatch();
  // Only the two armed presses were queued, and they run in the order they were captured.
  EXPECT_EQ(log, (std::vector<std::string>{"alt-d", "f10"}));
  EXPECT_FALSE(keys.pending());
}

TEST_F(HotKeysTest, DisarmingLetsTheKeyThrough) {
  arm(HotKeys::function(scan::f2), "f2");
  keys.arm(HotKeys::function(scan::f2), false);
  EXPECT_FALSE(keys.armed(HotKeys::function(scan::f2)));
  KeyPress press = function_key(scan::f2);
  EXPECT_FALSE(keys.capture(press));
  keys.arm(HotKeys::function(scan::f2), true);
  EXPECT_TRUE(keys.capture(press));
  keys.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"f2"}));
}

TEST_F(HotKeysTest, SoftKeyF8TypesEscape) {
  keys.set_soft_key(scan::f8, "\x1B");
  KeyPress press = function_key(scan::f8);
  // F8 is unbound, so it is not captured, and its soft-key text replaces NUL plus scan code.
  EXPECT_FALSE(keys.capture(press));
  EXPECT_EQ(press.text, "\x1B");
  KeyPress other = function_key(scan::f1);
  EXPECT_FALSE(keys.capture(other));
  // F1 has no soft key, so its text stays NUL and 59, which is ';'.
  EXPECT_EQ(other.text, std::string("\0;", 2));
}

TEST_F(HotKeysTest, HandlersRunInTheOrderTheirKeysWerePressed) {
  arm(HotKeys::function(scan::f2), "f2");
  arm(HotKeys::function(scan::f7), "f7");
  arm(HotKeys::function(scan::f10), "f10");
  for (std::uint8_t scan_code : {scan::f7, scan::f10, scan::f2}) {
    KeyPress press = function_key(scan_code);
    keys.capture(press);
  }
  EXPECT_TRUE(keys.pending());
  keys.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"f7", "f10", "f2"}));
  // The first dispatch emptied the queue, so the second runs nothing.
  keys.dispatch();
  EXPECT_EQ(log.size(), 3u) << "a handler runs once per press";
}

TEST_F(HotKeysTest, OwnKeyIsDroppedWhileItsHandlerRunsButOthersStayLive) {
  arm(HotKeys::function(scan::f2), "f2");
  // The chat-like handler reaches step boundaries while it runs.
  keys.bind(HotKeys::function(scan::f10), [this] {
    log.push_back("f10 begins");
    KeyPress own = function_key(scan::f10);
    // F10 is running, so capture swallows its press and returns true, but queues nothing.
    EXPECT_TRUE(keys.capture(own)) << "the own key is swallowed, not typed";
    KeyPress other = function_key(scan::f2);
    EXPECT_TRUE(keys.capture(other));
    // This nested dispatch runs F2 inside F10's handler.
    keys.dispatch();
    log.push_back("f10 ends");
  });
  keys.arm(HotKeys::function(scan::f10), true);
  KeyPress press = function_key(scan::f10);
  keys.capture(press);
  keys.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"f10 begins", "f2", "f10 ends"}));
  EXPECT_FALSE(keys.pending());
}

TEST_F(HotKeysTest, HandlerLeftByAnExceptionCanRunAgain) {
  int runs = 0;
  keys.bind(HotKeys::function(scan::f7), [&] {
    ++runs;
    throw std::runtime_error("left the handler");
  });
  keys.arm(HotKeys::function(scan::f7), true);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    KeyPress press = function_key(scan::f7);
    EXPECT_TRUE(keys.capture(press));
    // The exception leaves dispatch, but running is cleared, so the second press runs the handler
    // again.
    EXPECT_THROW(keys.dispatch(), std::runtime_error);
    EXPECT_EQ(runs, attempt);
  }
}

}  // namespace
}  // namespace korvane
