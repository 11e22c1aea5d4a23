// What a Windows line's receiving thread has received and the door has not read yet, with
// the event that is signalled while some of it waits or the far end is gone: the thread
// blocks on the line and adds, the door's one wait watches the event and the door reads.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace korvane {

class ReceivedKeys {
 public:
  ReceivedKeys();
  ~ReceivedKeys();
  ReceivedKeys(const ReceivedKeys&) = delete;
  ReceivedKeys& operator=(const ReceivedKeys&) = delete;

  // Manual reset; nullptr when Windows gave no event.
  HANDLE event() const { return event_; }

  // The receiving thread's side.
  void add(std::string_view keys);
  // The far end hung up (or the line failed): the event stays signalled from now on.
  void far_end_gone();

  // The door's side.
  bool gone() const { return gone_; }
  int waiting();
  // The next key, '\0' when none waits.
  char read();

 private:
  // With the mutex held: every key was read, so the event goes down unless the far end is
  // gone, and the platform's wait does not wake for nothing.
  void all_read();

  HANDLE event_;
  std::atomic<bool> gone_ = false;
  std::mutex mutex_;      // guards what follows
  std::string keys_;      // received and not yet read
  std::size_t next_ = 0;  // the next of keys_ to hand out
};

}  // namespace korvane
