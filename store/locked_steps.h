// For tests: store steps run while a door on another node holds a shared lock on their
// file. Reading steps share the file with it; changing steps cannot get their lock and
// fail with error 75.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/door_error.h"

namespace korvane {

struct StoreStep {
  const char* name;
  std::function<void()> run;
  bool changes;
};

inline void expect_only_changing_steps_wait(const std::vector<StoreStep>& steps) {
  for (const StoreStep& step : steps) {
    int error = 0;
    try {
      step.run();
    } catch (const DoorError& failure) {
      error = failure.number;
    }
    EXPECT_EQ(error, step.changes ? error_number::path_file_access_error : 0) << step.name;
  }
}

}  // namespace korvane
