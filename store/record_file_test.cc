// A step of several writes to one record file is whole or not at all.
#include "store/record_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/door_error.h"
#include "platform/sim_platform.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

constexpr int length = 4;
const std::string before = "AAAABBBBCCCC";  // three records

void put(RecordFile& file, long record_number, const std::string& bytes) {
  file.buffer() = bytes;
  file.write(record_number);
}

// Each step writes over records that were there before (and appends), then fails: at a
// later write, or for a reason of its own after its writes all went through. The file is
// put back byte for byte, so an undo that lost what a write covered shows.
TEST(RecordFileStep, AFailedStepPutsBackEveryRecordItOverwroteAndCutsOffItsAppends) {
  struct Case {
    const char* what;
    int failing_write;  // the write to the file that fails half way; 0: none
    std::function<void(RecordFile&)> step;
  } cases[] = {
      {"an overwrite, then a failing append", 2,
       [](RecordFile& f) {
         put(f, 2, "xxxx");
         put(f, 4, "yyyy");
       }},
      {"one record overwritten twice, then a failing overwrite of another", 3,
       [](RecordFile& f) {
         put(f, 2, "xxxx");
         put(f, 2, "zzzz");
         put(f, 3, "wwww");
       }},
      {"overwrites and an append, then a failure that is no write", 0,
       [](RecordFile& f) {
         put(f, 3, "wwww");
         put(f, 1, "vvvv");
         put(f, 4, "yyyy");
         throw DoorError(error_number::internal_error, "the step gave up");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    SimPlatform sim(dir.path());
    const std::string path = dir.path() + "/GAME.DAT";
    write_whole_file(path, before);
    if (c.failing_write > 0) sim.fail_write("GAME.DAT", c.failing_write, 2, ENOSPC);
    {
      RecordFile file(sim.files(), "GAME.DAT", length, RecordLock::exclusive);
      int failure = 0;
      try {
        file.all_or_nothing([&] { c.step(file); });
      } catch (const DoorError& error) {
        failure = error.number;
      }
      EXPECT_EQ(failure, c.failing_write > 0 ? error_number::disk_full
                                             : error_number::internal_error);
      file.close();
    }
    EXPECT_EQ(read_whole_file(path), before);
  }
}

// A step that goes through keeps every write.
TEST(RecordFileStep, AStepThatGoesThroughKeepsItsWrites) {
  ScratchDirectory dir;
  SimPlatform sim(dir.path());
  const std::string path = dir.path() + "/GAME.DAT";
  write_whole_file(path, before);
  RecordFile file(sim.files(), "GAME.DAT", length, RecordLock::exclusive);
  file.all_or_nothing([&] {
    put(file, 2, "xxxx");
    put(file, 4, "yyyy");
  });
  file.close();
  EXPECT_EQ(read_whole_file(path), "AAAAxxxxCCCCyyyy");
}

}  // namespace
}  // namespace korvane
