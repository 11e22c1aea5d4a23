// A stand-in for a BBS on Windows, for the tests that run the real door under Wine: it
// takes one caller, hands the caller's line to the door as a Windows BBS does (DOOR32.SYS
// with the inherited handle's number: comm type 2 for a socket, 1 for a serial port), runs
// the door and says how it ended.
//
// Usage: standin_bbs [--serial DEVICE] [--hold FILE rw|r] NODE ALIAS PROGRAM [ARGUMENT...]
//   Without --serial it listens on the loopback interface, prints "listening on port N"
//   and writes N into nodeNODE\PORT (a console is no place to read it back from: Wine
//   draws it with cursor moves), and takes the first caller to connect; with it, the
//   caller is on the serial DEVICE (\\.\COM9, say), which it opens. It then writes
//   nodeNODE\DOOR32.SYS for ALIAS and runs PROGRAM with the arguments, "%f" among them
//   replaced by the drop file's path (as Synchronet's %f), prints "door exit status N" and
//   exits with that status (100 and up: the stand-in failed). With --hold it keeps FILE
//   open for reading while the door runs, as a BBS showing a bulletin on another node
//   does, sharing it for reading and writing (rw) or for reading only (r).
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int standin_failed = 100;

int fail(const char* what) {
  std::printf("stand-in BBS: %s failed (error %lu)\n", what, ::GetLastError());
  std::fflush(stdout);
  return standin_failed;
}

// The argument quoted for a Windows command line (the tests' arguments hold no quotes).
std::wstring quoted(const std::wstring& argument) {
  return argument.find_first_of(L" \t") == std::wstring::npos ? argument : L"\"" + argument + L"\"";
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The fields of a DOOR32.SYS: comm type, handle, speed, BBS, user number, real name, alias,
// security level, minutes left, emulation (1: ANSI), node.
void write_door32(const std::wstring& path, int comm_type, unsigned long long handle,
                  const std::string& alias, const std::string& node) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary);
  for (const std::string& line :
       {std::to_string(comm_type), std::to_string(handle), std::string("38400"),
        std::string("Stand-in BBS"), std::string("7"), alias, alias, std::string("50"),
        std::string("30"), std::string("1"), node})
    file << line << "\r\n";
}

// Waits for the first caller on the loopback interface; INVALID_SOCKET on failure.
SOCKET take_tcp_caller(const std::wstring& folder) {
  WSADATA winsock{};
  if (::WSAStartup(MAKEWORD(2, 2), &winsock) != 0) return INVALID_SOCKET;
  // Only the caller's socket goes to the door, not the listener.
  const SOCKET listener = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  auto* name = reinterpret_cast<sockaddr*>(&address);
  if (listener == INVALID_SOCKET || ::bind(listener, name, size) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, name, &size) != 0)
    return INVALID_SOCKET;
  const unsigned port = ::ntohs(address.sin_port);
  std::printf("listening on port %u\n", port);
  std::fflush(stdout);
  // Written whole under another name first, so the test never reads half of it.
  std::ofstream(std::filesystem::path(folder + L"\\PORT.NEW")) << port << "\r\n";
  ::MoveFileExW((folder + L"\\PORT.NEW").c_str(), (folder + L"\\PORT").c_str(),
                MOVEFILE_REPLACE_EXISTING);
  const SOCKET caller = ::accept(listener, nullptr, nullptr);
  ::closesocket(listener);
  return caller;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const wchar_t* serial_device = nullptr;
  const wchar_t* held_file = nullptr;
  DWORD held_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  int first = 1;  // NODE
  for (; arguments != nullptr && first + 1 < count; first += 2) {
    const std::wstring option = arguments[first];
    if (option == L"--serial") {
      serial_device = arguments[first + 1];
    } else if (option == L"--hold" && first + 2 < count) {
      held_file = arguments[first + 1];
      if (arguments[first + 2] == std::wstring(L"r")) held_sharing = FILE_SHARE_READ;
      ++first;
    } else {
      break;
    }
  }
  const bool serial = serial_device != nullptr;
  if (arguments == nullptr || count < first + 3) {
    std::printf("usage: standin_bbs [--serial DEVICE] [--hold FILE rw|r] NODE ALIAS PROGRAM "
                "[ARGUMENT...]\n");
    return standin_failed;
  }
  const std::wstring node = arguments[first];
  const std::wstring folder = L"node" + node;
  const std::wstring drop_file = folder + L"\\DOOR32.SYS";
  ::CreateDirectoryW(folder.c_str(), nullptr);

  // The caller's line, made inheritable for the door.
  HANDLE line = INVALID_HANDLE_VALUE;
  if (serial) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    line = ::CreateFileW(serial_device, GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
    if (line == INVALID_HANDLE_VALUE) return fail("opening the serial port");
  } else {
    const SOCKET caller = take_tcp_caller(folder);
    if (caller == INVALID_SOCKET) return fail("taking a caller");
    line = reinterpret_cast<HANDLE>(caller);
    if (!::SetHandleInformation(line, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
      return fail("making the caller's socket inheritable");
  }
  write_door32(drop_file, serial ? 1 : 2, reinterpret_cast<std::uintptr_t>(line),
               narrow(arguments[first + 1]), narrow(node));

  std::wstring command;
  for (int i = first + 2; i < count; ++i) {
    const std::wstring argument = arguments[i];
    command += (i > first + 2 ? L" " : L"") + quoted(argument == L"%f" ? drop_file : argument);
  }
  HANDLE held = INVALID_HANDLE_VALUE;
  if (held_file != nullptr) {
    held = ::CreateFileW(held_file, GENERIC_READ, held_sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return fail("holding the file open");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION door{};
  if (!::CreateProcessW(arguments[first + 2], command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &door))
    return fail("starting the door");
  ::CloseHandle(door.hThread);
  ::WaitForSingleObject(door.hProcess, INFINITE);
  DWORD status = standin_failed;
  ::GetExitCodeProcess(door.hProcess, &status);
  ::CloseHandle(door.hProcess);
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  if (serial)
    ::CloseHandle(line);
  else
    ::closesocket(reinterpret_cast<SOCKET>(line));
  std::printf("door exit status %lu\n", status);
  std::fflush(stdout);
  return static_cast<int>(status);
}
