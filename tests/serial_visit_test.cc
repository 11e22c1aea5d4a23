// A remote caller on a serial line: the door runs on one pseudo-terminal as the sysop's
// console and opens the slave of a second one as COM1, on whose master the test plays the
// caller.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// A fresh demo directory with a DOOR.SYS that puts Carla on COM1, and the door started
// with COM1 on the caller's line.
class SerialVisit : public ::testing::Test, protected CallerOnComOne {
 protected:
  void SetUp() override {
    ASSERT_GE(caller.master, 0);
    ASSERT_TRUE(door->started());
  }
};

TEST_F(SerialVisit, CallerOnComOnePlaysThroughTheLine) {
  ASSERT_TRUE(caller_sees("continue...")) << caller.received << "\n--- console:\n" << door->output;
  // The title screen reaches the caller as ANSI: attributes reset, grey on black, and the
  // form feed that clears the caller's screen.
  EXPECT_TRUE(contains(caller.received, "\x1b[0m"));
  EXPECT_TRUE(contains(caller.received, "\x1b[0;37;40m"));
  EXPECT_TRUE(contains(caller.received, "\x0c"));

  // The caller's keys drive the game: past the title to fleet placement, out of it with
  // "!", and out of the top ten.
  caller.send("\r");
  ASSERT_TRUE(caller_sees("To Lock")) << caller.received;
  caller.send("!");
  ASSERT_TRUE(caller_sees("Venmark")) << caller.received;
  caller.send("\r");
  const int status = door->finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << caller.received;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(directory.path / "REPORT.ERR"));
}

// A caller who hangs up leaves a line without carrier: the door ends the visit.
TEST_F(SerialVisit, CallerHangingUpEndsTheVisitAsCarrierLoss) {
  ASSERT_TRUE(caller_sees("continue...")) << caller.received;
  ::close(caller.master);
  caller.master = -1;
  const int status = door->finish(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << door->output.substr(door->output.size() > 3000 ? door->output.size() - 3000 : 0);
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

}  // namespace
