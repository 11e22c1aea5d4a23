// Watches a serial device's modem-status lines (carrier, CTS, DSR, ring) from a thread of
// its own, blocked in the driver until one of them changes, and then makes a descriptor
// readable. The door's waits sleep on that descriptor instead of looking at the lines
// again and again.
#pragma once

#include <atomic>
#include <future>
#include <thread>

namespace korvane {

class ModemWatcher {
 public:
  // Starts watching the open serial device fd (which must outlive the watcher).
  explicit ModemWatcher(int fd);
  ~ModemWatcher();  // stops the thread and waits for it
  ModemWatcher(const ModemWatcher&) = delete;
  ModemWatcher& operator=(const ModemWatcher&) = delete;

  // Readable once a line may have changed since the last clear(); -1 when no descriptor
  // could be made.
  int descriptor() const { return event_; }
  void clear();
  // The driver cannot wait for changes (or the watcher could not start): the lines must
  // be looked at from time to time instead.
  bool needs_looking() const { return event_ < 0 || !driver_waits_.load(); }

 private:
  void watch();
  void notify();

  int fd_;
  int event_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> driver_waits_{true};
  std::promise<void> finished_;
  std::thread thread_;
};

}  // namespace korvane
