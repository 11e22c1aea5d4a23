// Files where the tests need the operating system: a file-size limit, a full device,
// permissions and a lock holder in another process.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files_fixture.h"

namespace korvane {
namespace {

// The file may grow by 5 bytes only: the write stops inside the line, which is then cut
// off again, and the failure is a full disk.
TEST_F(FilesTest, AppendLineThatDoesNotFitLeavesNoPartOfIt) {
  Files files(root.string());
  put("KORVANE.LOG", "earlier line\r\n");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 14 + 5;
  const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int error = error_of([&] { files.append_line("KORVANE.LOG", "a line too long"); });
  setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(error, 61);
  EXPECT_EQ(contents("KORVANE.LOG"), "earlier line\r\n");
  EXPECT_EQ(files.open_count(), 0);
}

TEST_F(FilesTest, DiskFullIsReportedAtTheWriteOrTheClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
  Files files(root.string());
  // A device is written in place; the failure shows at the line, and once.
  FileHandle text = files.open_text_write("/DEV/FULL");
  EXPECT_EQ(error_of([&] { files.write_line(text, "a line"); }), 61);
  EXPECT_EQ(error_of([&] { files.close(text); }), 0);
  EXPECT_EQ(files.open_count(), 0);

  FileHandle records = files.open_records("/dev/full", 4);
  EXPECT_EQ(error_of([&] { files.write_record(records, 1, "abcd"); }), 61);
  // The failure was reported once; closing at the exit does not raise it again.
  EXPECT_EQ(error_of([&] { files.close_all(); }), 0);
  EXPECT_EQ(files.open_count(), 0);
}

TEST_F(FilesTest, PermissionDeniedIs70) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions are not enforced";
  Files files(root.string());
  put("LOCKED.TXT", "x\r\n");
  fs::permissions(root / "LOCKED.TXT", fs::perms::none);
  EXPECT_EQ(error_of([&] { files.open_text_read("LOCKED.TXT"); }), 70);
  EXPECT_EQ(error_of([&] { files.open_records("LOCKED.TXT", 5); }), 70);
  put("bbs/OLD.TXT", "old\r\n");
  fs::permissions(root / "bbs", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(error_of([&] { files.open_text_write("BBS\\NEW.TXT"); }), 70);
  // A folder that takes no new files: a file the door may write is written in place.
  FileHandle old_file = files.open_text_write("BBS\\OLD.TXT");
  files.write_line(old_file, "new");
  files.close(old_file);
  EXPECT_EQ(contents("bbs/OLD.TXT"), "new\r\n");
  fs::permissions(root / "bbs", fs::perms::owner_all);
}

volatile sig_atomic_t hangups_seen = 0;

// A door on another node holds the lock and is killed while this one waits; a signal
// whose handler does not restart calls (as the door's hang-up handler) arrives during
// the wait. The wait goes on through the signal and ends with the lock once the kernel
// has released the dead holder's lock.
TEST_F(FilesTest, WaitOutlastsSignalsAndEndsWhenAKilledHolderLetsGo) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    Files files(root.string());
    files.open_records("REC.DAT", 5, RecordLock::exclusive);
    if (::write(ready[1], "x", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);

  struct sigaction hangup {}, saved {};
  hangup.sa_handler = [](int) { hangups_seen = hangups_seen + 1; };
  sigemptyset(&hangup.sa_mask);
  ::sigaction(SIGHUP, &hangup, &saved);
  hangups_seen = 0;
  const pthread_t waiting_thread = ::pthread_self();
  std::thread other_node([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(waiting_thread, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(holder, SIGKILL);
  });

  Files files(root.string());
  files.set_lock_wait(std::chrono::seconds(10));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([&] { files.close(files.open_records("REC.DAT", 5)); }), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  other_node.join();
  ::waitpid(holder, nullptr, 0);
  ::sigaction(SIGHUP, &saved, nullptr);
  EXPECT_EQ(hangups_seen, 1);
  EXPECT_GE(waited, std::chrono::milliseconds(250));
}

}  // namespace
}  // namespace korvane
