// The system calls of the real door as it replaces the bulletins at the end of a visit,
// traced by strace: each new bulletin is written whole beside the old one, flushed to the
// disk, and only then renamed over it, so a crash at any moment leaves the old bulletin
// or the new one, never a part.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/visit_fixture.h"
#include "tests/door_in_terminal.h"

namespace {

using namespace korvane::testing;

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// One traced call: its name, the file of its descriptor (strace -y), its quoted strings
// and its result.
struct Call {
  std::string name;
  std::string file;
  std::vector<std::string> strings;
  long long result = -1;
};

// The calls of a trace made with -f -y -s 0 -qq, in order. A call that another thread's
// call broke into ("unfinished") counts at its start, its result unknown (-1); its
// resumption is skipped.
std::vector<Call> read_trace(const fs::path& path) {
  std::vector<Call> calls;
  std::istringstream lines(read_whole_file(path));
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of("0123456789 [pid]");
    if (at == std::string::npos || line.compare(at, 4, "<...") == 0) continue;
    const std::size_t open = line.find('(', at);
    if (open == std::string::npos) continue;
    Call call;
    call.name = line.substr(at, open - at);
    // A descriptor is shown as 3</path/of/its/file>.
    const std::size_t digits = line.find_first_not_of("0123456789", open + 1);
    if (digits != open + 1 && digits != std::string::npos && line[digits] == '<')
      call.file = line.substr(digits + 1, line.find('>', digits) - digits - 1);
    for (std::size_t quote = line.find('"', open); quote != std::string::npos;) {
      const std::size_t end = line.find('"', quote + 1);
      if (end == std::string::npos) break;
      call.strings.push_back(line.substr(quote + 1, end - quote - 1));
      quote = line.find('"', end + 1);
    }
    const std::size_t equals = line.rfind(") = ");
    if (equals != std::string::npos) call.result = std::atoll(line.c_str() + equals + 4);
    calls.push_back(std::move(call));
  }
  return calls;
}

bool is_write(const std::string& name) { return name.find("write") != std::string::npos; }
bool is_flush(const std::string& name) { return name == "fsync" || name == "fdatasync"; }
bool is_rename(const std::string& name) { return name.rfind("rename", 0) == 0; }

TEST(BulletinReplace, EachBulletinIsWrittenThenFlushedThenRenamedOverTheOld) {
  if (::access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "strace is not installed (scripts/install_packages.sh strace)";
  TempDirectory folder;
  fs::copy_file(fs::path(KORVANE_SOURCE_DIR) / "demo" / "LOCAL", folder.path / "LOCAL");
  write_lines(folder.path / "KORVANE.PLR",
              {player_record("  2", "PLAYER ONE", grid_string({"11111"}), "121599", 4) +
               player_record("  2", "SYSOP", grid_string({"11111"}), "121599", 4)},
              "");
  write_lines(folder.path / "KORVANE.SCR",
              {score_record(2, "PLAYER ONE", 30) + score_record(2, "SYSOP", 20)}, "");
  write_lines(folder.path / "KORVANE.BLT", {"the old plain bulletin"});
  write_lines(folder.path / "KORVANE.ANS", {"the old ANSI bulletin"});
  const fs::path trace = folder.path / "calls.trace";
  TerminalSetup setup;
  setup.run_under = {"/usr/bin/strace", "-f", "-y",  "-s", "0", "-qq", "-o", trace.string(),
                     "-e", "trace=/^(p?write(64|v)?|pwritev2?|f(data)?sync|rename(at2?)?)$"};

  // The sanitizer build's leak check cannot run under a tracer; the rest of it can.
  std::string asan_options = "detect_leaks=0";
  if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0')
    asan_options = std::string(given) + ":" + asan_options;
  DoorInTerminal door({"LOCAL"}, folder.path, {{"ASAN_OPTIONS", asan_options}}, setup);
  ASSERT_TRUE(door.read_until_seen("continue...", 1, time_limit)) << door.output;
  door.type("\r");
  ASSERT_TRUE(door.read_until_seen("CHOOSE AN OPPONENT", 1, time_limit)) << door.output;
  const int status = door.leave_through_top_ten(time_limit);
  ASSERT_TRUE(WIFEXITED(status)) << status << door.output;
  ASSERT_EQ(WEXITSTATUS(status), 0) << door.output;

  const std::vector<Call> calls = read_trace(trace);
  for (const char* bulletin : {"KORVANE.BLT", "KORVANE.ANS"}) {
    SCOPED_TRACE(bulletin);
    const std::string bulletin_name = bulletin;
    const std::string contents = read_whole_file(folder.path / bulletin);
    ASSERT_TRUE(contains(contents, "PLAYER ONE")) << contents;
    // What happened to the bulletin's new copy, NAME.pid.new, in order.
    std::vector<std::string> steps;
    long long bytes_written = 0;
    for (const Call& call : calls) {
      const std::string file = base_name(call.file);
      const bool on_new_copy = file.rfind(bulletin_name + ".", 0) == 0 &&
                               file.size() > 4 && file.substr(file.size() - 4) == ".new";
      if (is_write(call.name) && on_new_copy) {
        bytes_written += call.result;
        if (steps.empty() || steps.back() != "write") steps.push_back("write");
      } else if (is_flush(call.name) && (on_new_copy || file == bulletin_name)) {
        // After the rename the descriptor shows the bulletin's own name.
        steps.push_back("flush");
      } else if (is_rename(call.name) && call.strings.size() == 2 &&
                 base_name(call.strings[1]) == bulletin_name) {
        const std::string from = base_name(call.strings[0]);
        EXPECT_EQ(from.rfind(bulletin_name + ".", 0), 0u) << from;
        EXPECT_EQ(from.substr(from.size() - 4), ".new") << from;
        steps.push_back(call.result == 0 ? "rename" : "failed rename");
      } else if (is_write(call.name) && file == bulletin_name) {
        steps.push_back("write in place");
      }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "flush", "rename"}));
    EXPECT_EQ(bytes_written, static_cast<long long>(contents.size()));
  }
}

}  // namespace
