// The hot-key table: capture at the keyboard, dispatch at step boundaries.
#include "platform/hot_key_table.h"

#include <algorithm>

namespace korvane {

// Rebinding replaces only the handler and keeps the armed and running flags. A new trigger starts
// disarmed and not running.
void HotKeys::bind(Trigger trigger, std::function<void()> handler) {
  if (Entry* entry = find(trigger)) {
    entry->handler = std::move(handler);
    return;
  }
  entries_.push_back({trigger, std::move(handler), false, false});
}

// Arming a trigger that was never bound does nothing, so bind must come first.
void HotKeys::arm(Trigger trigger, bool armed) {
  if (Entry* entry = find(trigger)) entry->armed = armed;
}

bool HotKeys::armed(Trigger trigger) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.trigger == trigger; });
  return it != entries_.end() && it->armed;
}

void HotKeys::set_soft_key(std::uint8_t scan_code, std::string text) {
  soft_keys_.emplace_back(scan_code, std::move(text));
}

HotKeys::Entry* HotKeys::find(Trigger trigger) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.trigger == trigger; });
  return it == entries_.end() ? nullptr : &*it;
}

HotKeys::Entry* HotKeys::find(const KeyPress& press) {
  // A function key matches by scan code alone, whatever its shift state. Any other press with scan
  // code 0 is a plain character and never matches.
  if (press.function_key) return find(function(press.scan_code));
  if (press.scan_code == 0) return nullptr;
  return find(combination(press.shift_state, press.scan_code));
}

bool HotKeys::capture(KeyPress& press) {
  Entry* entry = find(press);
  if (entry && entry->armed) {
    // A handler's own key while it runs is dropped: it would start the handler again.
    if (!entry->running) queue_.push_back(entry);
    return true;
  }
  if (press.function_key) {
    // Only unmatched or disarmed function keys get soft-key text. The loop does not stop at a
    // match, so for a scan code set twice the later text wins.
    for (const auto& [scan_code, text] : soft_keys_)
      if (scan_code == press.scan_code) press.text = text;
  }
  return false;
}

bool HotKeys::dispatch() {
  bool ran = false;
  while (!queue_.empty()) {
    // The entry is popped before its handler runs, so a handler that calls dispatch itself sees
    // only presses queued after it.
    Entry* entry = queue_.front();
    queue_.pop_front();
    // An entry disarmed or unbound between the press and the dispatch is skipped without running.
    if (entry->running || !entry->armed || !entry->handler) continue;
    entry->running = true;
    // Done clears running on every way out, a throw included, so the key can fire again later.
    struct Done {
      Entry* entry;
      ~Done() { entry->running = false; }
    } done{entry};
    ran = true;
    entry->handler();
  }
  return ran;
}

}  // namespace korvane
