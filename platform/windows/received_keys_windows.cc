// The keys a Windows line's receiving thread hands to the door.
#include "platform/windows/received_keys_windows.h"

namespace korvane {

// A manual-reset event starting unsignalled: it stays up across wakes until all_read lowers it
// once every key is read.
ReceivedKeys::ReceivedKeys() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

ReceivedKeys::~ReceivedKeys() {
  if (event_ != nullptr) ::CloseHandle(event_);
}

void ReceivedKeys::add(std::string_view keys) {
  // An empty add returns before SetEvent, so the door never wakes with nothing waiting.
  if (keys.empty()) return;
  const std::lock_guard<std::mutex> hold(mutex_);
  keys_ += keys;
  ::SetEvent(event_);
}

void ReceivedKeys::far_end_gone() {
  gone_ = true;
  ::SetEvent(event_);
}

int ReceivedKeys::waiting() {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (next_ == keys_.size()) all_read();
  return static_cast<int>(keys_.size() - next_);
}

char ReceivedKeys::read() {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (next_ == keys_.size()) {
    all_read();
    return '\0';
  }
  const char key = keys_[next_++];
  // Emptying at the last key keeps keys_ from growing. After add("ab"), the second read returns
  // 'b', clears keys_ and lowers the event.
  if (next_ == keys_.size()) all_read();
  return key;
}

void ReceivedKeys::all_read() {
  keys_.clear();
  next_ = 0;
  if (!gone_) ::ResetEvent(event_);
}

}  // namespace korvane
