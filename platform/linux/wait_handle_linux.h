// A wait handle on Linux: a file descriptor, -1 for none.
#pragma once

#include "platform/caller_line.h"

namespace korvane {

inline WaitHandle wait_handle(int descriptor) {
  return descriptor < 0 ? WaitHandle() : WaitHandle(descriptor);
}
inline int descriptor_of(WaitHandle handle) {
  return handle.none() ? -1 : static_cast<int>(handle.value());
}

}  // namespace korvane
