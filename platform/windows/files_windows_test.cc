// Files on Windows, on a real folder: names, the error numbers of failures, writes that
// fail, and locks held by another process (a second copy of this test program).
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/sim_platform.h"
#include "platform/thrown_error.h"
#include "platform/windows/errno_error_windows.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class FilesWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write_bytes("bbs/Node1/door.sys", "COM1:\r\n");
  }
  void put(const std::string& relative, const std::string& bytes) {
    scratch.write_bytes(relative, bytes);
  }
  std::string contents(const std::string& relative) const {
    std::ifstream in(root() / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path root() const { return fs::path(scratch.path()); }

  ScratchDirectory scratch;
};

TEST_F(FilesWindowsTest, ResolvesDosNamesWithEitherSlashAndADrive) {
  Files files(scratch.path());
  const std::string absolute = fs::absolute(root()).string();  // "C:\users\...\korvane-N"
  const std::string drive_less = absolute.substr(2);          // "\users\...\korvane-N"
  // A name without a drive is on the current folder's drive.
  const fs::path saved_folder = fs::current_path();
  fs::current_path(root());
  const std::string names[] = {
      "BBS\\NODE1\\DOOR.SYS",
      "bbs/node1/door.sys",
      absolute + "\\BBS\\NODE1\\DOOR.SYS",
      absolute + "/bbs/Node1/DOOR.SYS",
      drive_less + "\\BBS\\NODE1\\DOOR.SYS",
      "c:BBS/NODE1\\DOOR.SYS",  // a drive without a folder: relative, as on Linux
      "BBS\\\\.\\NODE1\\..\\NODE1\\DOOR.SYS",
  };
  for (const std::string& name : names) {
    const std::string resolved = files.resolve(name);
    EXPECT_TRUE(fs::equivalent(resolved, root() / "bbs/Node1/door.sys"))
        << name << " resolved to " << resolved;
    const FileHandle file = files.open_text_read(name);
    EXPECT_EQ(files.read_line(file), "COM1:") << name;
    files.close(file);
  }
  fs::current_path(saved_folder);
  EXPECT_EQ(Files().resolve("KORVANE.PLR"), "KORVANE.PLR");
}

TEST_F(FilesWindowsTest, FailuresCarryTheErrorNumbersOfLinux) {
  Files files(scratch.path());
  put("bbs/GAME.PLR", "0123456789");
  put("bbs/OTHER.PLR", "other");
  put("LOCKED.TXT", "x\r\n");
  const std::wstring locked = (root() / "LOCKED.TXT").wstring();
  ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine run as root writes a read-only file as Linux's root does.
  HANDLE writable = CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const int read_only_error = writable == INVALID_HANDLE_VALUE ? 70 : 0;
  CloseHandle(writable);
  struct Case {
    const char* what;
    std::function<void()> call;
    int expected;
  } cases[] = {
      {"missing file", [&] { files.open_text_read("BBS\\NODE1\\NONE.SYS"); }, 53},
      {"missing folder", [&] { files.open_text_read("BBS\\NODE9\\DOOR.SYS"); }, 76},
      {"write in a missing folder", [&] { files.open_text_write("NODE9\\A.TXT"); }, 76},
      {"append in a missing folder", [&] { files.open_text_append("NODE9\\A.TXT"); }, 76},
      {"records in a missing folder", [&] { files.open_records("NODE9\\A.DAT", 5); }, 76},
      {"file used as a folder", [&] { files.open_text_read("BBS\\NODE1\\DOOR.SYS\\X"); }, 76},
      {"folder read as a file", [&] { files.open_text_read("BBS\\NODE1"); }, 75},
      {"folder written as a file", [&] { files.open_text_write("BBS"); }, 75},
      {"folder as a record file", [&] { files.open_records("BBS", 5); }, 75},
      {"empty name", [&] { files.open_text_read(""); }, 64},
      {"read-only file replaced",
       [&] { files.close(files.open_text_write("LOCKED.TXT")); }, read_only_error},
      {"read-only file as records",
       [&] { files.close(files.open_records("LOCKED.TXT", 5)); }, read_only_error},
      {"folder made twice", [&] { files.make_directory("BBS\\NODE1"); }, 58},
      {"move onto a file", [&] { files.move("bbs\\OTHER.PLR", "BBS\\GAME.PLR"); }, 58},
      {"move of a missing file", [&] { files.move("bbs\\GONE.PLR", "BBS\\NEW.PLR"); }, 53},
      {"records that must exist", [&] {
         files.open_records("bbs\\NEW.PLR", 5, RecordLock::shared, MissingRecords::refuse);
       }, 53},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.expected) << c.what;
  EXPECT_EQ(files.open_count(), 0);
  EXPECT_EQ(contents("bbs/GAME.PLR"), "0123456789");
  if (read_only_error) {
    EXPECT_EQ(contents("LOCKED.TXT"), "x\r\n");
  }
  EXPECT_FALSE(fs::exists(root() / "bbs" / "NEW.PLR"));
  SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsErrors, MapToTheErrorNumbersOfTheSameFailureOnLinux) {
  struct Case {
    DWORD code;
    int expected;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},      {ERROR_PATH_NOT_FOUND, 53},  {ERROR_DIRECTORY, 76},
      {ERROR_ACCESS_DENIED, 70},       {ERROR_WRITE_PROTECT, 70},   {ERROR_SHARING_VIOLATION, 75},
      {ERROR_LOCK_VIOLATION, 75},      {ERROR_DISK_FULL, 61},       {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_TOO_MANY_OPEN_FILES, 67}, {ERROR_INVALID_NAME, 64},    {ERROR_CRC, 57},
      {ERROR_NOT_ENOUGH_MEMORY, 7},    {ERROR_INVALID_HANDLE, 52},  {ERROR_FILE_EXISTS, 58},
      {ERROR_ALREADY_EXISTS, 58},      {ERROR_NOT_SAME_DEVICE, 74}, {ERROR_DIR_NOT_EMPTY, 75},
      {ERROR_SEM_TIMEOUT, 24},         {ERROR_GEN_FAILURE, 75},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_number_for_errno(errno_for_windows_error(c.code)), c.expected)
        << "Windows error " << c.code;
}

TEST_F(FilesWindowsTest, TextLinesRecordsFoldersAndMoves) {
  Files files(scratch.path());
  put("T.TXT", "one\r\ntwo\nlast\r\n\x1A");
  FileHandle in = files.open_text_read("t.txt");
  std::string lines;
  while (!files.at_end(in)) lines += files.read_line(in) + "|";
  EXPECT_EQ(lines, "one|two|last|");
  EXPECT_EQ(error_of([&] { files.read_line(in); }), 62);
  files.close(in);

  put("OUT.TXT", "old contents that are longer\r\n");
  FileHandle out = files.open_text_write("out.txt");
  files.write_line(out, "first");
  EXPECT_EQ(contents("OUT.TXT"), "old contents that are longer\r\n");
  files.close(out);
  EXPECT_EQ(contents("OUT.TXT"), "first\r\n");
  files.append_line("korvane.log", "one");
  files.append_line("KORVANE.LOG", "two");
  EXPECT_EQ(contents("korvane.log"), "one\r\ntwo\r\n");

  FileHandle records = files.open_records("REC.DAT", 5);
  files.write_record(records, 3, "CCCCC");  // records 1 and 2 come into being as blanks
  std::string record;
  EXPECT_TRUE(files.read_record(records, 2, record));
  EXPECT_EQ(record, "     ");
  EXPECT_FALSE(files.read_record(records, 4, record));
  EXPECT_EQ(files.length(records), 15);
  files.cut_back(records, 5);
  files.close(records);
  EXPECT_EQ(contents("REC.DAT"), "     ");

  const FileStatus status = files.status("rec.dat");
  EXPECT_TRUE(status.exists && !status.directory && status.readable && status.writable);
  EXPECT_EQ(status.size, 5);
  files.make_directory("SEASON");
  EXPECT_TRUE(files.status("season").directory);
  files.move("REC.DAT", "season\\REC.DAT");
  EXPECT_EQ(contents("SEASON/REC.DAT"), "     ");
  EXPECT_NE(error_of([&] { files.remove_directory("SEASON"); }), 0);  // not empty
  files.move("SEASON\\REC.DAT", "REC.DAT");
  files.remove_directory("SEASON");
  EXPECT_FALSE(fs::exists(root() / "SEASON"));
}

// Writes that fail part way, as on a full or failing disk, and a write the file refuses:
// the file is left as it was, and an appended line or a replaced text leaves no trace.
TEST_F(FilesWindowsTest, FailedWritesLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::string before;
    long record;
    int failing_write;
    std::size_t bytes_taken;
    int errno_value;
    int error;
  } cases[] = {
      {"append on a full disk", "AAAAABBBBB", 3, 1, 2, ENOSPC, 61},
      {"rewrite on a failing disk", "AAAAABBBBB", 1, 1, 3, EIO, 57},
      {"write past the end, after the blanks", "AAAAABBBBB", 5, 2, 1, ENOSPC, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("REC.DAT", c.before);
    SimPlatform sim(scratch.path());
    Files& files = sim.files();
    FileHandle file = files.open_records("REC.DAT", 5);
    sim.fail_write("rec.dat", c.failing_write, c.bytes_taken, c.errno_value);
    EXPECT_EQ(error_of([&] { files.write_record(file, c.record, "XXXXX"); }), c.error);
    EXPECT_EQ(contents("REC.DAT"), c.before);
    files.write_record(file, c.record, "YYYYY");
    std::string buffer;
    EXPECT_TRUE(files.read_record(file, c.record, buffer));
    EXPECT_EQ(buffer, "YYYYY");
    EXPECT_EQ(error_of([&] { files.close(file); }), 0);  // reported once, at the write
  }

  SimPlatform sim(scratch.path());
  Files& files = sim.files();
  put("KORVANE.LOG", "earlier\r\n");
  sim.fail_write("KORVANE.LOG", 1, 5, ENOSPC);
  EXPECT_EQ(error_of([&] { files.append_line("korvane.log", "an incident line"); }), 61);
  EXPECT_EQ(contents("KORVANE.LOG"), "earlier\r\n");

  put("BULLET.TXT", "old bulletin\r\n");
  FileHandle bulletin = files.open_text_write("BULLET.TXT");
  files.write_line(bulletin, "line 1");
  sim.fail_write("BULLET.TXT", 1, 3, ENOSPC);
  EXPECT_EQ(error_of([&] { files.write_line(bulletin, "line 2"); }), 61);
  EXPECT_EQ(error_of([&] { files.close(bulletin); }), 0);
  EXPECT_EQ(contents("BULLET.TXT"), "old bulletin\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), {}), 4);  // bbs, REC, LOG, BULLET

  // Opened only to be looked at: WriteFile itself refuses the write.
  const FileHandle looked =
      files.open_records("REC.DAT", 5, RecordLock::shared, MissingRecords::refuse);
  EXPECT_EQ(error_of([&] { files.write_record(looked, 3, "ZZZZZ"); }), 70);
  files.close(looked);
  EXPECT_EQ(contents("REC.DAT").substr(0, 10), "AAAAABBBBB");
}

// The second copy of this program: takes the lock the first one names, says so through
// an event, and holds it until told to let go (or until it is killed).
constexpr char holder_variable[] = "KORVANE_TEST_LOCK_HOLDER";

TEST(FilesWindowsLockHolder, HoldsTheLockItIsAskedFor) {
  const char* order = std::getenv(holder_variable);
  if (!order) GTEST_SKIP() << "run by the lock tests as a second process";
  // "FOLDER|NAME|shared or exclusive|EVENT PREFIX"
  std::stringstream fields(order);
  std::string folder, name, kind, prefix;
  std::getline(fields, folder, '|');
  std::getline(fields, name, '|');
  std::getline(fields, kind, '|');
  std::getline(fields, prefix, '|');
  Files files(folder);
  HANDLE held = INVALID_HANDLE_VALUE;
  if (kind == "shared" || kind == "exclusive") {
    files.open_records(name, 5, kind == "shared" ? RecordLock::shared : RecordLock::exclusive);
  } else {
    // Open for reading as a BBS that shows the file holds it: sharing reads and writes, or
    // reads only; "reads under a lock" also takes a shared lock on the whole file.
    const DWORD sharing = kind == "shares reads" ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    held = CreateFileW((fs::path(folder) / name).wstring().c_str(), GENERIC_READ, sharing,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    OVERLAPPED whole{};
    if (kind == "reads under a lock") {
      ASSERT_TRUE(LockFileEx(held, 0, 0, MAXDWORD, MAXDWORD, &whole)) << GetLastError();
    }
  }
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (prefix + "ready").c_str());
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, (prefix + "release").c_str());
  ASSERT_TRUE(ready && release);
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
}

// Another process holding a lock on a file, until released or killed.
class LockHolder {
 public:
  LockHolder(const std::string& folder, const std::string& name, RecordLock kind)
      : LockHolder(folder, name, kind == RecordLock::shared ? "shared" : "exclusive") {}
  // how: "shared" or "exclusive" (a record file's lock), or a way a reader holds a file
  // open (see HoldsTheLockItIsAskedFor).
  LockHolder(const std::string& folder, const std::string& name, const std::string& how) {
    const std::string prefix = "korvane-lock-test-" + std::to_string(GetCurrentProcessId()) +
                               "-" + std::to_string(++count_) + "-";
    ready_ = CreateEventA(nullptr, TRUE, FALSE, (prefix + "ready").c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, (prefix + "release").c_str());
    const std::string order = folder + "|" + name + "|" + how + "|" + prefix;
    SetEnvironmentVariableA(holder_variable, order.c_str());
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_filter=FilesWindowsLockHolder.HoldsTheLockItIsAskedFor";
    // Its report would only mix with this one's: it goes nowhere.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION process{};
    started_ = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &process);
    CloseHandle(nowhere);
    SetEnvironmentVariableA(holder_variable, nullptr);
    if (!started_) return;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    HANDLE either[] = {ready_, process_};
    locked_ = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
  }
  ~LockHolder() {
    release();
    CloseHandle(ready_);
    CloseHandle(release_);
  }
  bool locked() const { return locked_; }
  void release() {
    if (!process_) return;
    SetEvent(release_);
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
    process_ = nullptr;
  }
  void kill() {
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
    process_ = nullptr;
  }

 private:
  static inline int count_ = 0;
  HANDLE ready_ = nullptr, release_ = nullptr, process_ = nullptr;
  bool started_ = false, locked_ = false;
};

TEST_F(FilesWindowsTest, LocksOfAnotherProcessShareReadersAndKeepWritersApart) {
  Files files(scratch.path());
  const auto bound = std::chrono::milliseconds(300);
  files.set_lock_wait(bound);
  struct Case {
    RecordLock held;
    RecordLock wanted;
    int error;
  } cases[] = {
      {RecordLock::shared, RecordLock::shared, 0},
      {RecordLock::shared, RecordLock::exclusive, 75},
      {RecordLock::exclusive, RecordLock::shared, 75},
      {RecordLock::exclusive, RecordLock::exclusive, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.held)) + " held, " +
                 std::to_string(static_cast<int>(c.wanted)) + " wanted");
    LockHolder holder(scratch.path(), "REC.DAT", c.held);
    ASSERT_TRUE(holder.locked());
    const auto start = std::chrono::steady_clock::now();
    try {
      files.close(files.open_records("REC.DAT", 5, c.wanted));
      EXPECT_EQ(c.error, 0);
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, c.error);
      EXPECT_NE(std::string(error.what()).find("REC.DAT"), std::string::npos) << error.what();
      EXPECT_GE(std::chrono::steady_clock::now() - start, bound);
    }
    EXPECT_EQ(files.open_count(), 0);
    holder.release();
    EXPECT_EQ(error_of([&] { files.close(files.open_records("rec.dat", 5, c.wanted)); }), 0);
  }
  // A line appended under the lock waits for it too.
  LockHolder holder(scratch.path(), "KORVANE.LOG", RecordLock::shared);
  ASSERT_TRUE(holder.locked());
  EXPECT_EQ(error_of([&] { files.append_line("KORVANE.LOG", "line"); }), 75);
  EXPECT_EQ(contents("KORVANE.LOG"), "");
}

// The wait blocks until the other process lets go, whether it closes the file or dies.
TEST_F(FilesWindowsTest, WaitEndsWithTheLockWhenTheHolderLetsGo) {
  Files files(scratch.path());
  files.set_lock_wait(std::chrono::seconds(20));
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "released");
    LockHolder holder(scratch.path(), "REC.DAT", RecordLock::exclusive);
    ASSERT_TRUE(holder.locked());
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER after{};
    after.QuadPart = -3'000'000;  // 300 ms
    SetWaitableTimer(timer, &after, 0, nullptr, nullptr, FALSE);
    // The holder lets go from another thread while this one waits.
    std::thread other_node([&] {
      WaitForSingleObject(timer, INFINITE);
      killed ? holder.kill() : holder.release();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([&] {
                const FileHandle file = files.open_records("REC.DAT", 5);
                files.write_record(file, 1, "AAAAA");
                files.close(file);
              }),
              0);
    const auto waited = std::chrono::steady_clock::now() - start;
    other_node.join();
    CloseHandle(timer);
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(10));
  }
  EXPECT_EQ(contents("REC.DAT"), "AAAAA");
}

// A file being replaced while another process holds the old one open, as a BBS holds a
// bulletin it shows: Windows refuses the rename, so the new contents are written over the
// old file where the holder shares it for writing, and otherwise the old file stays whole.
// A reader that holds a shared lock keeps the old contents too (the bound is the door's lock
// wait), and a holder that lets go within the retries' 310 ms lets the rename through.
TEST_F(FilesWindowsTest, AFileHeldOpenElsewhereIsReplacedWholeOrKeptWhole) {
  using Replaced = Files::Replaced;
  struct Case {
    const char* how;
    int released_after_ms;  // the holder lets go this long after the close begins; -1 never
    Replaced outcome;
  } cases[] = {
      {"shares reads and writes", -1, Replaced::new_contents},
      {"shares reads", -1, Replaced::old_kept},
      {"reads under a lock", -1, Replaced::old_kept},
      {"shares reads", 60, Replaced::new_contents},
  };
  const std::string old_text = "old bulletin, a longer text than the new one\r\nline 2\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + ", let go after " + std::to_string(c.released_after_ms));
    for (const std::string& new_text : {std::string("new"), std::string(200, 'N')}) {
      put("BULL.ANS", old_text);
      Files files(scratch.path());
      files.set_lock_wait(std::chrono::milliseconds(300));
      LockHolder holder(scratch.path(), "BULL.ANS", c.how);
      ASSERT_TRUE(holder.locked());
      const FileHandle file = files.open_text_write("BULL.ANS");
      files.write_line(file, new_text);
      std::thread letting_go;
      if (c.released_after_ms >= 0)
        letting_go = std::thread([&] {
          Sleep(static_cast<DWORD>(c.released_after_ms));
          holder.release();
        });
      Replaced outcome = Replaced::new_contents;
      EXPECT_EQ(error_of([&] { outcome = files.close_replaced(file); }), 0);
      if (letting_go.joinable()) letting_go.join();
      holder.release();
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(contents("BULL.ANS"),
                c.outcome == Replaced::new_contents ? new_text + "\r\n" : old_text);
      EXPECT_EQ(files.open_count(), 0);
      for (const auto& entry : fs::directory_iterator(root()))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();
    }
  }
}

}  // namespace
}  // namespace korvane
