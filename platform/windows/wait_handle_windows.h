// A wait handle on Windows: an object HANDLE, nullptr for none.
#pragma once

#include <windows.h>

#include "platform/caller_line.h"

namespace korvane {

inline WaitHandle wait_handle(HANDLE handle) {
  return handle == nullptr ? WaitHandle() : WaitHandle(reinterpret_cast<std::intptr_t>(handle));
}
inline HANDLE handle_of(WaitHandle handle) {
  return handle.none() ? nullptr : reinterpret_cast<HANDLE>(handle.value());
}

}  // namespace korvane
