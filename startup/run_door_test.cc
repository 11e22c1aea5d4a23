// A visit from the command tail: failures during start-up end in the error trap.
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/exit_status.h"
#include "platform/sim_platform.h"
#include "testing/configuration_file.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

// Whole visits run on a SimPlatform rooted at a scratch directory, where the error trap's
// REPORT.ERR is then read.
class RunDoorTest : public ::testing::Test {
 protected:
  RunDoorTest() : platform(scratch.path()) {}

  // A visit ends only by throwing ProcessEnded, whose status is returned; run_door returning
  // normally is itself a failure, reported as -1.
  int visit(const std::string& command_tail) {
    try {
      run_door(platform, command_tail);
    } catch (const ProcessEnded& ended) {
      return ended.status;
    }
    ADD_FAILURE() << "run_door returned";
    return -1;
  }
  std::string report() {
    std::ifstream in(scratch.path() + "/REPORT.ERR", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool screen_shows(const std::string& text) {
    // Rows 1 to 25 of the simulated console are searched as UTF-8 text.
    for (int row = 1; row <= 25; ++row)
      if (platform.console().row_utf8(Row{row}).find(text) != std::string::npos) return true;
    return false;
  }

  ScratchDirectory scratch;
  SimPlatform platform;
};

TEST_F(RunDoorTest, AMissingConfigurationFileEndsInTheErrorTrap) {
  // The missing configuration file is reported both in REPORT.ERR and on the console.
  EXPECT_EQ(visit("nosuch.cfg"), exit_status::error_trap);
  EXPECT_NE(report().find("*Korvane V1.0c ERROR 53 on 03-15-1994 at "), std::string::npos);
  EXPECT_TRUE(screen_shows("Error 53... Please Read REPORT.ERR for Information"));
}

// COM7 is none of COM1 to COM4, so the register lookup fails before any port is opened: there is
// no register access, no port write and no byte sent to the caller.
TEST_F(RunDoorTest, AnUnknownPortIsReportedWithoutTouchingAnyRegister) {
  scratch.write_lines("KORVANE.CFG", ConfigurationFile{}.lines());
  std::vector<std::string> door_sys(20, "x");
  door_sys[0] = "COM7:";
  door_sys[1] = "2400";
  door_sys[18] = "30";
  scratch.write_lines("BBS/DOOR.SYS", door_sys);

  EXPECT_EQ(visit("KORVANE.CFG"), exit_status::error_trap);
  EXPECT_NE(report().find("ERROR 52 on"), std::string::npos);
  EXPECT_TRUE(screen_shows("Error 52... Please Read REPORT.ERR for Information"));
  EXPECT_TRUE(platform.registers.empty());
  EXPECT_TRUE(platform.port_writes.empty());
  EXPECT_EQ(platform.sent, "");
}

TEST_F(RunDoorTest, ALocalVisitHasTheSysopHotKeysArmed) {
  scratch.write_lines("LOCAL", ConfigurationFile{}.lines());
  // The F10 key is queued before the visit, so the armed hot key ends this local visit with
  // sysop_return while nothing is sent on a line.
  platform.press_function_key(scan::f10);

  EXPECT_EQ(visit("local"), exit_status::sysop_return);
  EXPECT_TRUE(screen_shows("Sysop has requested that you return to THE HARBOUR BBS"));
  EXPECT_EQ(platform.sent, "");
  EXPECT_TRUE(platform.port_writes.empty());
}

}  // namespace
}  // namespace korvane
