// A screen row (1 to 25) and column (1 to 80), each its own type so that one cannot be
// given for the other.
#pragma once

namespace korvane {

struct Row {
  explicit constexpr Row(int number) : value(number) {}
  int value;
};
struct Column {
  explicit constexpr Column(int number) : value(number) {}
  int value;
};

}  // namespace korvane
