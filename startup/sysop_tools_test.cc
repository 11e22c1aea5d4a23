// The top ten for other boards: the bulletin a visit writes, printed byte for byte under a
// shared lock, with the game's files left as they were.
#include "startup/sysop_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "core/exit_status.h"
#include "game/visit_fixture.h"
#include "platform/files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::score_record;
using testing::Visit;

struct Printed {
  int status = -1;
  std::string out, errors;
};

Printed top_ten(Visit& visit, BulletinKind kind, const std::string& config = "LOCAL") {
  std::ostringstream out, errors;
  const int status = top_ten_command(*visit.sim, config, kind, out, errors);
  return {status, out.str(), errors.str()};
}

// Every file of the visit's folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> folder_of(const Visit& visit) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::directory_iterator(visit.folder())) {
    const std::string name = entry.path().filename().string();
    files[name] = {entry.is_regular_file() ? visit.read_file(name) : "(folder)",
                   entry.last_write_time()};
  }
  return files;
}

// A visit that leaves the game writes both bulletins; the tool prints the same bytes from
// the score file that visit left, and leaves every file as it was (the bulletins the visit
// wrote are removed first, so a tool that wrote them would show).
TEST(TopTenCommand, PrintsTheBulletinsAVisitWritesAndChangesNothing) {
  Visit visit("SYSOP");
  visit.write_scores({score_record(3, "MAREN HOLT", 170), score_record(3, "TOBIAS\x1b[2J", 240),
                      score_record(3, "ANN", 9)});
  ASSERT_EQ(visit.play("\r" + testing::simple_fleet_keys() + "!\r"), 0);
  const std::string plain = visit.read_file("PLAIN.BLT");
  const std::string ansi = visit.read_file("ANSI.BLT");
  ASSERT_NE(plain.find("TOBIAS_[2J"), std::string::npos) << plain;
  fs::remove(visit.folder() + "/PLAIN.BLT");
  fs::remove(visit.folder() + "/ANSI.BLT");
  const auto before = folder_of(visit);

  const Printed printed_plain = top_ten(visit, BulletinKind::plain);
  const Printed printed_ansi = top_ten(visit, BulletinKind::ansi);
  EXPECT_EQ(printed_plain.status, exit_status::normal) << printed_plain.errors;
  EXPECT_EQ(printed_plain.out, plain);
  EXPECT_EQ(printed_ansi.status, exit_status::normal) << printed_ansi.errors;
  EXPECT_EQ(printed_ansi.out, ansi);
  EXPECT_EQ(printed_plain.errors + printed_ansi.errors, "");
  EXPECT_TRUE(folder_of(visit) == before) << "the top ten changed the folder";
}

// Without a score file the tool prints the table of start entries, which is what the first
// visit of the game writes, and creates no file.
TEST(TopTenCommand, AGameWithoutAScoreFileGetsTheFirstVisitsTableAndNoFile) {
  Visit visit("SYSOP");
  const auto before = folder_of(visit);
  const Printed printed = top_ten(visit, BulletinKind::ansi);
  EXPECT_EQ(printed.status, exit_status::normal) << printed.errors;
  EXPECT_TRUE(folder_of(visit) == before) << "the top ten changed the folder";

  ASSERT_EQ(visit.play("\r" + testing::simple_fleet_keys() + "!\r"), 0);
  EXPECT_EQ(printed.out, visit.read_file("ANSI.BLT"));
}

// Doors reading the score file share it with the tool; a door changing it keeps the tool
// out until the wait ends, and then nothing is printed.
TEST(TopTenCommand, WaitsOnlyForADoorThatChangesTheScoreFile) {
  Visit visit("SYSOP");
  visit.write_scores({score_record(1, "MAREN HOLT", 170)});
  visit.sim->files().set_lock_wait(std::chrono::milliseconds(50));
  {
    Files reading_door(visit.folder());
    reading_door.open_records("KORVANE.SCR", 36, RecordLock::shared);
    const Printed printed = top_ten(visit, BulletinKind::plain);
    EXPECT_EQ(printed.status, exit_status::normal) << printed.errors;
    EXPECT_NE(printed.out.find("MAREN HOLT"), std::string::npos) << printed.out;
  }
  Files changing_door(visit.folder());
  changing_door.open_records("KORVANE.SCR", 36, RecordLock::exclusive);
  const Printed printed = top_ten(visit, BulletinKind::plain);
  EXPECT_EQ(printed.status, exit_status::tool_failed);
  EXPECT_EQ(printed.out, "");
  EXPECT_NE(printed.errors.find("korvane: cannot show the top ten: "), std::string::npos);
  EXPECT_NE(printed.errors.find("still locked by another door"), std::string::npos)
      << printed.errors;
}

TEST(TopTenCommand, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    std::function<void(Visit&)> make;
    std::string config;
  };
  const Case cases[] = {
      {"no configuration file", [](Visit&) {}, "MISSING.CFG"},
      {"score file a folder",
       [](Visit& v) { fs::create_directory(v.folder() + "/KORVANE.SCR"); }, "LOCAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit visit("SYSOP");
    c.make(visit);
    const auto before = folder_of(visit);
    const Printed printed = top_ten(visit, BulletinKind::plain, c.config);
    EXPECT_EQ(printed.status, exit_status::tool_failed);
    EXPECT_EQ(printed.out, "");
    EXPECT_TRUE(printed.errors.starts_with("korvane: cannot show the top ten: ")) << printed.errors;
    EXPECT_TRUE(folder_of(visit) == before) << "the refused top ten changed the folder";
  }
}

}  // namespace
}  // namespace korvane
