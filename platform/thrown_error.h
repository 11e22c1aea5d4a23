// For tests: the error number that a call throws as a DoorError.
#pragma once

#include "platform/door_error.h"

namespace korvane {

// The error number a failing call throws, 0 when it does not throw.
template <typename Call>
int error_of(Call call) {
  try {
    call();
  } catch (const DoorError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace korvane
