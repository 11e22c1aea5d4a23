// The visit log as the ways out write it, on the simulated machine: one line on every
// way out (the exits and the error trap), what the line says, and a log that cannot be
// written.
#include "core/visit_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/exit_status.h"
#include "core/visit_end.h"
#include "exits/error_trap.h"
#include "exits/exit_paths.h"
#include "platform/modem_register.h"
#include "terminal/input.h"
#include "terminal/supervision.h"
#include "terminal/test_door.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

using testing::TestDoor;

TEST(VisitLog, EveryWayOutLeavesOneLineWithItsEnding) {
  struct Case {
    const char* ending;
    std::function<void(TestDoor&)> act;
    int status;
  };
  const Case cases[] = {
      {"normal exit", [](TestDoor& t) { normal_exit(t.terminal); }, exit_status::normal},
      {"sysop return", [](TestDoor& t) { sysop_return(t.terminal); }, exit_status::sysop_return},
      {"carrier lost",
       [](TestDoor& t) {
         t.sim.registers[testing::status_port] = modem_register::cts;  // CTS without carrier
         carrier_check(t.terminal);
       },
       exit_status::carrier_lost},
      {"time limit",
       [](TestDoor& t) {
         t.door.clock.deadline = t.sim.time() - 1;
         time_limit_check(t.terminal, "");
       },
       exit_status::time_limit},
      {"inactivity", [](TestDoor& t) { inactivity_exit(t.terminal); }, exit_status::inactivity},
      {"error trap", [](TestDoor& t) { error_trap(t.door, 53); }, exit_status::error_trap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    TestDoor t;
    t.door.facts.player_name = "MAREN HOLT";
    EXPECT_EQ(t.status_of([&] { c.act(t); }), c.status);
    EXPECT_TRUE(t.sim.ending_signals_held);
    std::string words;
    for (const auto& [status, text] : exit_status::words)
      if (status == c.status) words = text;
    // The simulated clock stands at noon; the exit pause moves it on a few seconds.
    const std::string log = read_whole_file(t.directory + "/KORVANE.LOG");
    EXPECT_EQ(log.substr(0, 17), "1994-03-15 12:00:");
    EXPECT_EQ(log.substr(std::min<std::size_t>(log.size(), 19)),
              "\t\tMAREN HOLT\t" + std::to_string(c.status) + "\t" + words + "\t0\t0\t0\t0\r\n");
  }
}

TEST(VisitLog, LineTellsTheVisitWithTheNameMadeSafe) {
  TestDoor t;
  t.sim.set_date("12-05-2026");
  t.sim.set_time(21 * 3600 + 5 * 60 + 33);
  t.door.clock.visit_started = t.sim.time() - 7 * 60 - 59;
  t.door.facts.node = "2";
  t.door.facts.player_name = "EVIL\tNAME\x1b[2J\r\n";
  t.door.tally.shots_fired = 12;
  t.door.tally.hits_scored = 3;
  t.door.tally.points_gained = 130;
  EXPECT_EQ(t.status_of([&] { end_visit(t.door, exit_status::carrier_lost); }),
            exit_status::carrier_lost);
  EXPECT_EQ(read_whole_file(t.directory + "/KORVANE.LOG"),
            "2026-12-05 21:05:33\t2\tEVIL_NAME_[2J__\t4\tthe caller hung up\t12\t3\t130\t7\r\n");
  EXPECT_TRUE(t.sim.notes_at_end().empty());
}

// Another visit's line stays; a log that cannot be written ends the visit as it would
// have ended, with a note for the sysop and nothing in REPORT.ERR.
TEST(VisitLog, ALogThatCannotBeWrittenChangesNothingButANote) {
  TestDoor earlier;
  EXPECT_EQ(earlier.status_of([&] { end_visit(earlier.door, exit_status::normal); }), 0);
  EXPECT_EQ(earlier.status_of([&] { end_visit(earlier.door, exit_status::inactivity); }), 6);
  const std::string log = read_whole_file(earlier.directory + "/KORVANE.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;

  for (int status : {exit_status::normal, exit_status::carrier_lost, exit_status::error_trap}) {
    TestDoor t;
    std::filesystem::create_directory(t.directory + "/KORVANE.LOG");
    EXPECT_EQ(t.status_of([&] { end_visit(t.door, status); }), status);
    EXPECT_FALSE(std::filesystem::exists(t.directory + "/REPORT.ERR"));
    ASSERT_EQ(t.sim.notes_at_end().size(), 1u);
    EXPECT_EQ(t.sim.notes_at_end()[0].rfind("the visit was not logged: error 75: ", 0), 0u)
        << t.sim.notes_at_end()[0];
    EXPECT_NE(t.sim.notes_at_end()[0].find("KORVANE.LOG"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvane
