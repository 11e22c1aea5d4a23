/*
 * Starting each case in a new visit with the cursor at cell (1,1), checks that the keys leave
 * exactly one cursor cell where expected and that water returns to (1,1) once the cursor has left
 * it.
 */
#include "game/grid_cursor.h"

#include <gtest/gtest.h>

#include "game/visit_fixture.h"

namespace korvane {
namespace {

using testing::Visit;

// A new player moves the cursor before locking the carrier.
TEST(GridCursor, WrapsAroundEveryEdge) {
  struct Case {
    const char* keys;
    int row, column;
  };
  // "8" from row 1 gives row 0, which wraps to 15; "1" gives row 2 and column 0, which wraps to
  // 15, so the cursor ends at (2,15).
  const Case cases[] = {
      {"8", 15, 1},  {"2", 2, 1},   {"4", 1, 15},  {"46", 1, 1},
      {"7", 15, 15}, {"73", 1, 1},  {"49", 15, 1}, {"82", 1, 1},
      {"1", 2, 15},  {"0AX\r~?", 1, 1},
  };
  for (const Case& c : cases) {
    Visit visit("SYSOP");
    EXPECT_EQ(visit.play(std::string("\r") + c.keys), testing::stalled);
    EXPECT_EQ(visit.cursor_cells(), (std::vector<std::pair<int, int>>{{c.row, c.column}}))
        << "keys " << c.keys;
    if (c.row != 1 || c.column != 1) {
      EXPECT_EQ(visit.cell_text(1, 1), "▒▒▒") << "keys " << c.keys;
      EXPECT_EQ(visit.cell_foreground(1, 1), 1) << "keys " << c.keys;
    }
  }
}

}  // namespace
}  // namespace korvane
