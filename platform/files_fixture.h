// A tree of files for the tests of Files: a scratch folder holding bbs/Node1/door.sys,
// with helpers to put and read files and to catch the error number of a failing call.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/thrown_error.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "bbs" / "Node1");
    put("bbs/Node1/door.sys", "COM1:\r\n");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  void put(const std::string& relative, const std::string& bytes) {
    write_whole_file(root / relative, bytes);
  }
  std::string contents(const std::string& relative) { return read_whole_file(root / relative); }
  // Whether names that differ only in letter case are different files here (Linux), or the
  // file system matches them itself (Windows).
  bool letter_case_counts() {
    put("case.probe", "");
    const bool counts = !fs::exists(root / "CASE.PROBE");
    fs::remove(root / "case.probe");
    return counts;
  }
  ScratchDirectory scratch;
  fs::path root = scratch.path();
};

}  // namespace korvane
