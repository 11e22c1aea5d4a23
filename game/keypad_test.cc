#include "game/keypad.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Keypad, DirectionKeysStepAroundFive) {
  struct Case {
    const char* key;
    GridStep step;
  };
  const Case cases[] = {
      {"1", {+1, -1}}, {"2", {+1, 0}}, {"3", {+1, +1}}, {"4", {0, -1}},
      {"6", {0, +1}},  {"7", {-1, -1}}, {"8", {-1, 0}}, {"9", {-1, +1}},
      {"5", {0, 0}},   {"0", {0, 0}},   {"A", {0, 0}},  {"", {0, 0}},  {"22", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(keypad_step(c.key), c.step) << "key " << c.key;
}

TEST(Keypad, FarEndMustStayOnTheGrid) {
  struct Case {
    int row, column, length;
    const char* key;
    bool stays;
  };
  const Case cases[] = {
      // A carrier in the top left corner can only go down, right or down-right.
      {1, 1, 5, "2", true},  {1, 1, 5, "3", true},  {1, 1, 5, "6", true},
      {1, 1, 5, "1", false}, {1, 1, 5, "4", false}, {1, 1, 5, "7", false},
      {1, 1, 5, "8", false}, {1, 1, 5, "9", false},
      // Going down from row 11 ends on row 15; from row 12 it would leave the grid.
      {11, 7, 5, "2", true}, {12, 7, 5, "2", false},
      // A gun boat on column 15.
      {8, 15, 2, "6", false}, {8, 15, 2, "4", true},
      // The far corner, each diagonal.
      {15, 15, 3, "7", true}, {15, 15, 3, "3", false}, {15, 15, 3, "9", false},
      {15, 15, 3, "1", false}, {15, 1, 3, "9", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ship_stays_on_grid(c.row, c.column, c.length, c.key), c.stays)
        << "anchor " << c.row << "," << c.column << " length " << c.length << " key " << c.key;
}

}  // namespace
}  // namespace korvane
