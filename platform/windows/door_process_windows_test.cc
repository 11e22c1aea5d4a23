// korvane.exe itself on the console the tests run in: a local visit whose keys are typed
// into the console, and a visit that Ctrl+C ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/windows/console_test_support_windows.h"
#include "testing/scratch_directory.h"
#include "testing/whole_file.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::key_down;
using testing::type_into_console;

// korvane.exe is built beside the tests.
std::filesystem::path door_program() {
  wchar_t tests[MAX_PATH];
  ::GetModuleFileNameW(nullptr, tests, MAX_PATH);
  return std::filesystem::path(tests).parent_path() / "korvane.exe";
}

// The text of a row of the console's active screen (the door's while it runs).
std::string console_row(int row) {
  const auto cells = testing::read_console_screen();
  std::string text;
  for (int column = 1; column <= ConsoleModel::columns; ++column) {
    const wchar_t glyph = testing::cell_at(cells, row, column).Char.UnicodeChar;
    text += glyph < 128 ? static_cast<char>(glyph) : '?';
  }
  return text;
}

// The whole screen, to show what the console held when a test failed.
std::string console_screen() {
  std::string screen;
  for (int row = 1; row <= ConsoleModel::rows; ++row) screen += console_row(row) + "\n";
  return screen;
}

// Looks at the console until a row shows the text, for at most 30 seconds.
bool console_shows(int row, const std::string& text) {
  for (int look = 0; look < 600; ++look) {
    if (console_row(row).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class DoorProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console.present()) GTEST_SKIP() << "no console: run the tests in a terminal";
    ASSERT_TRUE(std::filesystem::exists(door_program())) << door_program();
    ::FlushConsoleInputBuffer(console.input);
    std::ofstream(std::filesystem::path(dir.path()) / "LOCAL", std::ios::binary)
        << "Test Operator\r\nThe Harbour BBS\r\n1\r\n.\r\nNO\r\n.\r\nPLAIN.BLT\r\nANSI.BLT\r\n"
           "10\r\nunused\r\n";
  }
  void TearDown() override {
    if (door_ != nullptr) {
      ::TerminateProcess(door_, 1);
      ::CloseHandle(door_);
    }
  }

  // Starts korvane.exe with the arguments in the scratch folder, its standard error into a
  // file; detached, without a console and with no standard input and output.
  void start_door(const std::wstring& arguments = L"LOCAL", bool detached = false) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errors = ::CreateFileW(error_file().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(errors, INVALID_HANDLE_VALUE);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = detached ? nullptr : console.input;
    start.hStdOutput = detached ? nullptr : console.active;
    start.hStdError = errors;
    std::wstring command = L"\"" + door_program().wstring() + L"\" " + arguments;
    const std::wstring folder = std::filesystem::path(dir.path()).wstring();
    PROCESS_INFORMATION started{};
    const BOOL ok = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                     detached ? DETACHED_PROCESS : 0, nullptr, folder.c_str(),
                                     &start, &started);
    ::CloseHandle(errors);
    ASSERT_TRUE(ok);
    ::CloseHandle(started.hThread);
    door_ = started.hProcess;
  }
  // The door's exit status, once it has ended (within 30 seconds).
  DWORD door_status() {
    EXPECT_EQ(::WaitForSingleObject(door_, 30'000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(door_, &status);
    ::CloseHandle(door_);
    door_ = nullptr;
    return status;
  }
  std::filesystem::path error_file() const {
    return std::filesystem::path(dir.path()) / "errors.txt";
  }

  testing::TestConsole console;
  ScratchDirectory dir;
  HANDLE door_ = nullptr;
};

TEST_F(DoorProcess, ALocalVisitTakesTheSysopsKeysAndHotKeys) {
  DWORD mode_before = 0;
  ::GetConsoleMode(console.input, &mode_before);
  start_door();
  ASSERT_TRUE(console_shows(23, "Press [ENTER] to continue...")) << console_screen();
  type_into_console({key_down(VK_RETURN, L'\r')});
  // The first visit goes on to placing the fleet.
  ASSERT_TRUE(console_shows(3, "Please Position Your")) << console_screen();
  type_into_console({key_down(VK_F10, 0)});
  EXPECT_EQ(door_status(), 3u);  // the sysop sent the caller back to the BBS
  EXPECT_NE(read_whole_file(error_file()).find("exit status 3"), std::string::npos)
      << read_whole_file(error_file());
  DWORD mode_after = 0;
  ::GetConsoleMode(console.input, &mode_after);
  EXPECT_EQ(mode_after, mode_before);
}

// Started detached from any console, a local visit has nobody to show it to or take the
// sysop's keys from: it ends at once with status 2 and touches no file.
TEST_F(DoorProcess, ALocalVisitWithoutAConsoleEndsAtOnce) {
  start_door(L"LOCAL", true);
  EXPECT_EQ(door_status(), 2u);
  const std::string errors = read_whole_file(error_file());
  for (const char* says : {"there is no console to show it on and take the sysop's keys from: "
                           "the door has no console window",
                           "a local visit found no console; nothing was touched; exit status 2"})
    EXPECT_NE(errors.find(says), std::string::npos) << says << "\n" << errors;
  for (const char* name : {"KORVANE.PLR", "KORVANE.SCR", "KORVANE.LOG", "REPORT.ERR"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()) / name)) << name;
}

// Windows has no pseudo-terminal to hand a door its caller on.
TEST_F(DoorProcess, StandardIoIsNoCallersLineOnWindows) {
  start_door(L"--stdio CONFIG");
  EXPECT_EQ(door_status(), 2u);
  EXPECT_NE(read_whole_file(error_file()).find("'--stdio' cannot be used on Windows"),
            std::string::npos)
      << read_whole_file(error_file());
}

TEST_F(DoorProcess, CtrlCEndsTheVisitLikeASignal) {
  start_door();
  ASSERT_TRUE(console_shows(23, "Press [ENTER] to continue...")) << console_screen();
  // The event goes to every process on the console: this one lets it pass.
  struct LetPass {
    static BOOL WINAPI ignore(DWORD) { return TRUE; }
    LetPass() { ::SetConsoleCtrlHandler(ignore, TRUE); }
    ~LetPass() { ::SetConsoleCtrlHandler(ignore, FALSE); }
  } let_pass;
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << ::GetLastError();
  EXPECT_EQ(door_status(), 128u + 2);
  EXPECT_NE(read_whole_file(error_file()).find("the door was interrupted (Ctrl+C); exit status 130"),
            std::string::npos)
      << read_whole_file(error_file());
  const std::string log = read_whole_file(std::filesystem::path(dir.path()) / "KORVANE.LOG");
  EXPECT_NE(log.find("\t130\tthe door was interrupted (Ctrl+C)\t"), std::string::npos) << log;
}

}  // namespace
}  // namespace korvane
