/*
 * Tests the error trap on the simulated door, where TestDoor gives a terminal, a simulated clock,
 * modem registers and files, and status_of runs code that ends the process and returns its exit
 * status. The explanation table is checked number by number at range edges and in gaps. A single
 * trap run is checked for its screen lines, the closing line, the REPORT.ERR entry and the raised
 * DTR. Further cases cover appending across runs, how run_with_error_trap maps exceptions to error
 * numbers, which exceptions it lets pass, a modem or line that takes no output, and a report file
 * that cannot be written.
 */
#include "exits/error_trap.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/exit_status.h"
#include "platform/modem_register.h"
#include "terminal/test_door.h"
#include "terminal/writer.h"

namespace korvane {
namespace {

using testing::TestDoor;

// These are literal copies of the table's texts, so the tests compare exact bytes; a changed text
// must be changed here too.
const std::string code_error = " Door Code Error. Please Notify Venmark Immediately!";
const std::string not_found =
    " File Not Found. Either A File To This Door Is Missing, Or You Did Not Set Up\r"
    " The Paths In The .CFG Properly.";
const std::string path_error =
    " Path And/Or File Not Available. Check Your .CFG File. Make Sure All\r"
    " Required Files Are Present. Check Your Drop File.";

// Reads in binary mode so that the CR LF line ends, and the bare CR inside a two-part explanation,
// come back exactly as written.
std::string report_file(const TestDoor& t) {
  std::ifstream in(std::filesystem::path(t.directory) / "REPORT.ERR", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each case sits on a range edge or in a gap: 20 and 21 straddle the end of the 8-to-20 row, and
// 76 and 255 check that the last row runs on upward.
TEST(ErrorTrap, ExplanationsCoverEveryNumberByClosedRanges) {
  struct Case {
    int number;
    std::string explanation;
  };
  const Case cases[] = {
      {0, ""},
      {1, code_error},
      {6, code_error},
      {7, " Not Enough RAM Available To Operate Door."},
      {8, code_error},
      {20, code_error},
      {21, ""},
      {23, ""},
      {24, " Device Fault or Time Out. Check Your Modem."},
      {25, " Device Fault or Time Out. Check Your Modem."},
      {26, ""},
      {39, ""},
      {40, code_error},
      {51, code_error},
      {52,
       " Bad Port. This Door Will Not Run On COM3, COM4, Non-Stanard Ports, or LANS\r"
       " If This Does Not Apply, Check Your Drop File And Then Your Modem"},
      {53, not_found},
      {54, code_error},
      {56, code_error},
      {57,
       " Comm Port I/O Error. Check Dropfile Contents or Rate Port Is Locked At.\r"
       " This Is A SETUP or HARDWARE Configuration Problem."},
      {58, ""},
      {59, code_error},
      {60, ""},
      {61, " Disk Full!! Better Check Your System!"},
      {62, code_error},
      {63, code_error},
      {64, " Bad File Name Specified."},
      {65, ""},
      {66, ""},
      {67, " Too Many Files Open! Increase Your FILES= Statement In CONFIG.SYS"},
      {68, " Modem Not Found. Check Drop File. Check Modem. Drop Modem. Check Door."},
      {69, " Comm-Buffer OVERFLOW! Check Modem Manual For Proper Buffer Set Up."},
      {70, " Permission Denied. Required File Has Been Made READ ONLY."},
      {71, " Disk Not Ready! Hardware Failure Or Drive Not Available."},
      {72, " Drive Or Disk Phusically Defective. Replace or Repair."},
      {73, path_error},
      {76, path_error},
      {255, path_error},
  };
  // Streaming the number names the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(explanation_for(c.number), c.explanation) << c.number;
}

TEST(ErrorTrap, ReportsOnBothScreensLogsAndEndsThroughTheNormalExit) {
  struct Case {
    int number;
    std::string explanation;
    // For two-part explanations, the screen puts each part on its own row, so the text is split
    // here at its CR.
    std::vector<std::string> shown;  // screen rows 3 onwards
  };
  // Number 27 has no explanation, so row 3 is blank and the report's second line is empty.
  const Case cases[] = {
      {53, not_found,
       {" File Not Found. Either A File To This Door Is Missing, Or You Did Not Set Up",
        " The Paths In The .CFG Properly."}},
      {27, "", {""}},
      {62, code_error, {code_error}},
      {76, path_error,
       {" Path And/Or File Not Available. Check Your .CFG File. Make Sure All",
        " Required Files Are Present. Check Your Drop File."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TestDoor t;
    // This is 75933 seconds, which is 21:05:33, so the report's time stamp is known in advance.
    t.sim.set_time(21 * 3600 + 5 * 60 + 33);
    t.door.clock.deadline = t.sim.time() + 3600;
    // Rows 1 and 2 are expected to hold the trap's lines, so this text shows that the trap clears
    // the screen first.
    write_line(t.terminal, "game text");
    // The status is error_trap rather than trap_failed because REPORT.ERR took the report.
    EXPECT_EQ(t.status_of([&] { error_trap(t.door, c.number); }), exit_status::error_trap);

    const std::string number = std::to_string(c.number);
    EXPECT_EQ(t.row(1), "Please notify SYSOP: Execution Failure In Korvane V1.0c");
    // The code joins "Error" and number_text with nothing between, so the space before the number
    // comes from number_text.
    EXPECT_EQ(t.row(2), "Error " + number + "... Please Read REPORT.ERR for Information");
    for (std::size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(t.row(3 + static_cast<int>(i)), testing::TestDoor::trimmed(c.shown[i]));
    // Only the start of the line is compared here; the exit tests check the whole closing line.
    EXPECT_EQ(t.row(22).substr(0, 10), "« Closing");
    EXPECT_EQ(report_file(t), "*Korvane V1.0c ERROR " + number + " on 03-15-1994 at 21:05:33\r\n" +
                                  c.explanation + "\r\n");
    // The caller gets the explanation with its bare CR unchanged.
    EXPECT_NE(t.sim.sent.find("\x0c\x1b[2J\x1b[H\r\n"), std::string::npos);
    // For 27 this only needs a CR LF somewhere in the output, since the explanation is empty.
    EXPECT_NE(t.sim.sent.find(c.explanation + "\r\n"), std::string::npos);
    EXPECT_TRUE(t.dtr_raised());
  }
}

// Two traps run on one door, and the second report must follow the first intact.
TEST(ErrorTrap, ReportFileIsAppendedNeverTruncated) {
  TestDoor t;
  t.status_of([&] { error_trap(t.door, 53); });
  // The second stamp reads a later time because the first run's exit pause moved the simulated
  // clock on.
  t.sim.set_date("03-16-1994");
  t.status_of([&] { error_trap(t.door, 61); });
  EXPECT_EQ(report_file(t),
            "*Korvane V1.0c ERROR 53 on 03-15-1994 at 12:00:00\r\n" + not_found + "\r\n" +
                "*Korvane V1.0c ERROR 61 on 03-16-1994 at 12:00:04\r\n"
                " Disk Full!! Better Check Your System!\r\n");
}

// Carrier is up but CTS is not: the report must still go out, and the visit must end with
// error_trap.
TEST(ErrorTrap, ReportGoesOutWithClearToSendDown) {
  TestDoor t;
  t.sim.registers[testing::status_port] = modem_register::carrier;  // carrier, no CTS
  long started = t.sim.time();
  EXPECT_EQ(t.status_of([&] { error_trap(t.door, 57); }), exit_status::error_trap);
  // At most four seconds pass, so sending does not wait on the missing CTS.
  EXPECT_LE(t.sim.time() - started, 4);  // the exit pause only
  EXPECT_NE(t.sim.sent.find("Error 57... Please Read REPORT.ERR for Information\r\n"),
            std::string::npos);
  EXPECT_FALSE(report_file(t).empty());
}

// Catch order matters here: out_of_range and length_error derive from logic_error, so they must be
// caught before std::exception, and the logic_error case shows the catch-all still gives 51.
TEST(ErrorTrap, FailuresOfTheDoorMapToErrorNumbers) {
  struct Case {
    std::function<void()> failure;
    int number;
  };
  const Case cases[] = {
      {[] { throw DoorError(error_number::file_not_found); }, 53},
      {[] { throw std::bad_alloc(); }, 7},
      {[] { throw std::out_of_range("at"); }, 9},
      {[] { throw std::length_error("resize"); }, 9},
      {[] { throw std::overflow_error("sum"); }, 6},
      {[] { throw std::runtime_error("other"); }, 51},
      {[] { throw std::logic_error("other"); }, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TestDoor t;
    EXPECT_EQ(t.status_of([&] { run_with_error_trap(t.door, c.failure); }),
              exit_status::error_trap);
    // The prefix is 21 bytes, then the number and a space, which makes 22 plus the number's length
    // (24 for 53); the trailing space keeps 5 from matching a report for 51.
    EXPECT_EQ(report_file(t).substr(0, 22 + std::to_string(c.number).size()),
              "*Korvane V1.0c ERROR " + std::to_string(c.number) + " ");
  }
}

// This holds only while ProcessEnded and SimulationStalled stay outside std::exception, since
// run_with_error_trap catches everything derived from it.
TEST(ErrorTrap, ProcessEndAndStallPassThroughUntouched) {
  TestDoor t;
  EXPECT_EQ(t.status_of([&] {
              run_with_error_trap(t.door, [] { throw ProcessEnded{exit_status::carrier_lost}; });
            }),
            exit_status::carrier_lost);
  EXPECT_THROW(run_with_error_trap(t.door, [] { throw SimulationStalled{"test"}; }),
               SimulationStalled);
  // The flag is still false, which shows that the trap never ran.
  EXPECT_EQ(t.door.tally.error_trap_flag, 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(t.directory) / "REPORT.ERR"));
}

// With carrier up and CTS never raised, the body's write fails with error 24, and the trap reports
// that number.
TEST(ErrorTrap, ModemThatNeverRaisesClearToSendGivesError24) {
  TestDoor t;
  t.sim.registers[testing::status_port] = modem_register::carrier;
  EXPECT_EQ(
      t.status_of([&] { run_with_error_trap(t.door, [&] { write_line(t.terminal, "hello"); }); }),
      exit_status::error_trap);
  EXPECT_NE(report_file(t).find("ERROR 24 on"), std::string::npos);
  // Row 3 holds the explanation, after the trap's two lines on the cleared screen.
  EXPECT_EQ(t.row(3), " Device Fault or Time Out. Check Your Modem.");
}

// A caller's line that stops taking output: the send gives up with error 24, and the
// report reaches the console and REPORT.ERR without waiting on the line again.
TEST(ErrorTrap, StalledLineIsReportedWithoutWaitingOnItAgain) {
  TestDoor t;
  // The simulated line takes no output at all, unlike the missing-CTS case above.
  t.sim.line_stalled = true;
  const long started = t.sim.time();
  EXPECT_EQ(
      t.status_of([&] { run_with_error_trap(t.door, [&] { write_line(t.terminal, "hello"); }); }),
      exit_status::error_trap);
  EXPECT_LE(t.sim.time() - started, 30 + 4);  // the send's bound, then the exit pause
  EXPECT_NE(report_file(t).find("ERROR 24 on"), std::string::npos);
  // The error line still reaches the screen even though the line is stalled.
  EXPECT_EQ(t.row(2), "Error 24... Please Read REPORT.ERR for Information");
  EXPECT_EQ(t.row(3), " Device Fault or Time Out. Check Your Modem.");
  EXPECT_TRUE(t.dtr_raised());
}

// REPORT.ERR that cannot take the report (a folder in its place, a full disk at its
// first or second line): the failure is still explained on the screens, the visit ends
// through the normal exit with the status that says the report failed, and the log keeps
// no part of the report.
TEST(ErrorTrap, ReportThatCannotBeLoggedIsShownAndEndsAsFailed) {
  struct Case {
    const char* what;
    std::size_t bytes_taken;  // of the report's two lines on a full disk; none: a folder
  } cases[] = {{"REPORT.ERR a folder", 0}, {"full at the incident line", 10},
               {"full at the explanation", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoor t;
    const auto log = std::filesystem::path(t.directory) / "REPORT.ERR";
    // A folder named REPORT.ERR makes the append open fail before anything is written.
    if (c.bytes_taken == 0) {
      std::filesystem::create_directory(log);
    } else {
      // This earlier entry must be the file's only content after the failed report.
      std::ofstream(log, std::ios::binary) << "earlier\r\n";
      // The write fails with ENOSPC after bytes_taken bytes: 10 lands inside the incident line and
      // 60 lands past it, in the explanation.
      t.sim.fail_write("REPORT.ERR", 1, c.bytes_taken, ENOSPC);
    }
    // log_failure returned false, so report passes trap_failed to normal_exit.
    EXPECT_EQ(t.status_of([&] { error_trap(t.door, 61); }), exit_status::trap_failed);
    EXPECT_EQ(t.row(2), "Error 61... Please Read REPORT.ERR for Information");
    EXPECT_EQ(t.row(3), " Disk Full!! Better Check Your System!");
    EXPECT_NE(t.row(22).find("Closing Korvane V1.0c"), std::string::npos) << t.row(22);
    EXPECT_TRUE(t.dtr_raised());
    // The folder case has no file contents to read, so only the full-disk cases check them.
    if (c.bytes_taken != 0) {
      EXPECT_EQ(report_file(t), "earlier\r\n");
    }
  }
}

}  // namespace
}  // namespace korvane
