// The hot-key table: key combinations and function keys bound to handlers, armed and
// disarmed. The keyboard captures armed hot keys; their handlers run at the next step
// boundary. A handler is never re-entered by its own key while it runs; the other hot
// keys stay live.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

// One key press as the keyboard decoded it.
struct KeyPress {
  std::string text;               // one character, or NUL and the scan code
  std::uint8_t shift_state = 0;   // 8 Alt, 32 Num Lock on, 128 cursor-block key
  std::uint8_t scan_code = 0;     // DOS scan code of extended keys
  bool function_key = false;      // F1 to F10 (scan codes 59 to 68)
};

// Scan codes the door names.
namespace scan {
constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77, home = 71, end = 79,
                       page_up = 73, page_down = 81, insert = 82, del = 83, alt_d = 32;
constexpr std::uint8_t f1 = 59, f2 = 60, f7 = 65, f8 = 66, f10 = 68;
}  // namespace scan

class HotKeys {
 public:
  // A function key (matched by scan code) or a combination of exact shift state and
  // scan code.
  struct Trigger {
    bool function_key = false;
    std::uint8_t shift_state = 0;
    std::uint8_t scan_code = 0;
    bool operator==(const Trigger&) const = default;
  };

  static Trigger function(std::uint8_t scan_code) { return {true, 0, scan_code}; }
  static Trigger combination(std::uint8_t shift_state, std::uint8_t scan_code) {
    return {false, shift_state, scan_code};
  }

  // Binds a handler to a trigger (disarmed until armed).
  void bind(Trigger trigger, std::function<void()> handler);
  void arm(Trigger trigger, bool armed);
  bool armed(Trigger trigger) const;
  // Gives a function key a text that pressing it types (F8 types character 27).
  void set_soft_key(std::uint8_t scan_code, std::string text);

  // Called by the keyboard for every press. An armed hot key is queued and true is
  // returned; otherwise a soft key's text replaces the press's text and false is returned.
  bool capture(KeyPress& press);
  // Runs the handlers queued since the last call, in order; returns whether any ran.
  bool dispatch();
  bool pending() const { return !queue_.empty(); }

 private:
  struct Entry {
    Trigger trigger;
    std::function<void()> handler;
    bool armed = false;
    bool running = false;
  };
  Entry* find(const KeyPress& press);
  Entry* find(Trigger trigger);

  std::deque<Entry> entries_;  // stable addresses for the queue
  std::vector<std::pair<std::uint8_t, std::string>> soft_keys_;
  std::deque<Entry*> queue_;
};

}  // namespace korvane
