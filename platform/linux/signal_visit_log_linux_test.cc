// The visit log's line from a signal handler, in a child process that a signal ends: the
// line as kept, a lock held meanwhile by another door, and no line once the door has taken
// its own ending in hand.
#include "platform/linux/signal_visit_log_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/linux/sysop_notes_linux.h"
#include "platform/linux/terminal_restore_linux.h"
#include "startup/scratch_directory.h"

namespace korvane {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// A child keeps the visit, maybe holds the ending signals, and is sent SIGTERM once the
// parent, running meanwhile, calls go; the child's wait status. Nothing the parent opens
// after the fork is shared with the child.
int child_stopped_by_sigterm(const std::string& log, bool hold,
                             const std::function<void(const std::function<void()>& go)>&
                                 meanwhile = [](const std::function<void()>& go) { go(); }) {
  int go_pipe[2];
  if (::pipe(go_pipe) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go_pipe[1]);
    char byte;
    if (::read(go_pipe[0], &byte, 1) != 1) ::_exit(99);
    const int null = ::open("/dev/null", O_WRONLY);
    sysop_notes::send_to({null, ""});
    const sysop_notes::StatusWords words[] = {{0, "the player left the game"}};
    sysop_notes::prepare_endings(words, "");
    terminal_restore::catch_signals();
    signal_visit_log::keep(log, {"7", "ILSE\tBRANDT", 0, 0, 0});
    signal_visit_log::keep(log, {"7", "ILSE\tBRANDT", 4, 1, 10});
    if (hold) signal_visit_log::hold();
    ::kill(::getpid(), SIGTERM);
    ::_exit(0);
  }
  ::close(go_pipe[0]);
  meanwhile([&] {
    if (::write(go_pipe[1], "g", 1) != 1) ADD_FAILURE() << "the child was not started";
  });
  ::close(go_pipe[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(SignalVisitLog, TheHandlerAppendsTheKeptVisitWithTheSignalsEnding) {
  ScratchDirectory scratch;
  const std::string log = scratch.path() + "/KORVANE.LOG";
  scratch.write_bytes("KORVANE.LOG", "an earlier line\r\n");
  const int status = child_stopped_by_sigterm(log, false);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const std::string text = read_file(log);
  const std::string earlier = "an earlier line\r\n";
  ASSERT_EQ(text.substr(0, earlier.size()), earlier);
  const std::string line = text.substr(earlier.size());
  EXPECT_EQ(line.substr(0, 10), today()) << line;
  EXPECT_EQ(line.substr(19),
            "\t7\tILSE_BRANDT\t143\tthe door was told to stop (SIGTERM)\t4\t1\t10\t0\r\n");
}

// Another door appends its line meanwhile: the handler waits for the lock in the kernel.
TEST(SignalVisitLog, TheHandlerWaitsForTheLogsLock) {
  ScratchDirectory scratch;
  const std::string log = scratch.path() + "/KORVANE.LOG";
  std::chrono::steady_clock::duration waited{};
  const int status = child_stopped_by_sigterm(log, false, [&](const auto& go) {
    Files other_door(scratch.path());
    const FileHandle held = other_door.open_records("KORVANE.LOG", 1, RecordLock::exclusive);
    const auto start = std::chrono::steady_clock::now();
    go();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(read_file(log), "") << "written while the lock was held";
    other_door.close(held);
    waited = std::chrono::steady_clock::now() - start;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_NE(read_file(log).find("\t143\t"), std::string::npos) << read_file(log);
}

// Once held, the signal waits: the process ends its own way and the signal writes nothing.
TEST(SignalVisitLog, NoLineAfterTheDoorHoldsTheEndingSignals) {
  ScratchDirectory scratch;
  const std::string log = scratch.path() + "/KORVANE.LOG";
  const int status = child_stopped_by_sigterm(log, true);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace korvane
