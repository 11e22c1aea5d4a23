// Files on Windows, with the Win32 file API: DOS-style names resolved against the base
// folder (Windows itself matches names in any letter case), and the file operations
// files.cc builds text and record files from, records locked with LockFileEx. Handles are kept in the int that
// names an open file's descriptor: Windows handles are 32-bit values even in a 64-bit
// process, so they survive being truncated and sign-extended.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/door_error.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/windows/errno_error_windows.h"

namespace korvane {

namespace {


using file_system::fail;
using file_system::fail_errno;
using file_system::is_separator;
using file_system::no_descriptor;

// Other doors, the BBS and the sysop may open the same files at the same time, and a file
// being replaced may be renamed over while another process reads it.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(int descriptor) { return LongToHandle(descriptor); }
int descriptor_of(HANDLE handle) { return HandleToLong(handle); }

[[noreturn]] void fail_windows(DWORD code, const std::string& action, const std::string& path) {
  fail_errno(errno_for_windows_error(code), action, path + " (Windows error " +
                                                         std::to_string(code) + ")");
}

int last_errno() { return errno_for_windows_error(GetLastError()); }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }


// Names are joined with '\', Windows' own separator, so that a path the sysop's tools
// print reads as the sysop would write it.
std::string join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (is_separator(directory.back())) return directory + std::string(name);
  return directory + "\\" + std::string(name);
}

// A path as Windows takes it: the bytes as UTF-8 when they are that, else in the ANSI code
// page, as a configuration file saved by an older editor holds them.
std::wstring wide(const std::string& path) {
  if (path.empty()) return {};
  const int size = static_cast<int>(path.size());
  for (const UINT code_page : {CP_UTF8, CP_ACP}) {
    const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(code_page, flags, path.data(), size, nullptr, 0);
    if (length <= 0) continue;
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, flags, path.data(), size, result.data(), length);
    return result;
  }
  return {};
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The names Windows keeps for devices in every folder.
bool is_device_name(std::string_view name) {
  constexpr std::string_view devices[] = {"CON", "PRN", "AUX", "NUL"};
  std::string upper_name(name.size(), ' ');
  std::transform(name.begin(), name.end(), upper_name.begin(), upper);
  if (std::find(std::begin(devices), std::end(devices), upper_name) != std::end(devices))
    return true;
  const std::string_view prefix = std::string_view(upper_name).substr(0, 3);
  return upper_name.size() == 4 && (prefix == "COM" || prefix == "LPT") && upper_name[3] >= '1' &&
         upper_name[3] <= '9';
}

std::string parent_of(const std::string& path);

// The name Windows is given for a host path. A device name with an extension ("COM3.DEF",
// the door's own port description) names a file, as it does on Linux; Windows would take
// it for the device unless the whole path is spelt out after "\\?\". A device name alone
// ("NUL", "COM1") stays the device.
std::wstring windows_path(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.find('.');
  if (dot == std::string::npos || dot == 0 || !is_device_name(last.substr(0, dot)))
    return wide(path);
  wchar_t folder[MAX_PATH * 4];
  const DWORD length =
      GetFullPathNameW(wide(parent_of(path)).c_str(), MAX_PATH * 4, folder, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return wide(path);
  std::wstring full(folder, length);
  if (full.back() != L'\\') full += L'\\';
  full += wide(last);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string narrow(const std::wstring& path) {
  const int size = static_cast<int>(path.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(windows_path(path).c_str(), access, share_all, nullptr, disposition, flags, nullptr);
}

bool directory_exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(windows_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() == 2 && path[1] == ':' ? path : ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// What a name denotes on disk, looked at without opening it for reading or writing.
struct Existing {
  bool exists = false;
  bool regular = false;  // a file on a disk, not a folder or a device
  DWORD attributes = 0;
  std::string final_path;  // where a link leads
};

Existing look_at(const std::string& path) {
  Existing found;
  HANDLE handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return found;
  found.exists = true;
  BY_HANDLE_FILE_INFORMATION information{};
  found.regular = GetFileType(handle) == FILE_TYPE_DISK &&
                  GetFileInformationByHandle(handle, &information) &&
                  !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  found.attributes = information.dwFileAttributes;
  const DWORD own_attributes = GetFileAttributesW(windows_path(path).c_str());
  if (found.regular && own_attributes != INVALID_FILE_ATTRIBUTES &&
      (own_attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    wchar_t target[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(handle, target, MAX_PATH * 4,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < MAX_PATH * 4) {
      std::wstring final_path(target, length);
      if (final_path.rfind(L"\\\\?\\UNC\\", 0) == 0) final_path.replace(0, 8, L"\\\\");
      else if (final_path.rfind(L"\\\\?\\", 0) == 0) final_path.erase(0, 4);
      found.final_path = narrow(final_path);
    }
  }
  CloseHandle(handle);
  return found;
}

// Byte-range locks cover the whole file, also what it grows to.
bool lock_file(HANDLE file, DWORD flags) {
  OVERLAPPED from_start{};
  return LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &from_start);
}

// Lets go of the file's lock at once (closing alone lets go of it in the system's own
// time) and closes it.
bool close_handle(HANDLE file) {
  OVERLAPPED from_start{};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &from_start);
  return CloseHandle(file);
}

// A wait for a lock, on a thread of its own: Windows has no bounded wait for a byte-range
// lock on a file opened for plain reads and writes, so the door waits for the thread up
// to the bound. A thread still waiting then keeps the file, lets go of the lock it gets
// at last, and closes the file; the door has given up the file by then.
struct LockWait {
  enum State { waiting, finished, given_up };
  HANDLE file;
  DWORD flags;
  bool granted = false;
  DWORD error = 0;
  std::atomic<int> state{waiting};
};

DWORD WINAPI wait_for_lock(void* context) {
  auto* wait = static_cast<LockWait*>(context);
  wait->granted = lock_file(wait->file, wait->flags);
  wait->error = wait->granted ? 0 : GetLastError();
  if (wait->state.exchange(LockWait::finished) == LockWait::given_up) {
    close_handle(wait->file);
    delete wait;
  }
  return 0;
}

}  // namespace

namespace file_system {

// Locks the whole open file for reading or writing. A lock another process holds is
// waited for in the system, up to the bound; past it the file is given up (descriptor
// becomes no_descriptor) and the failure is error 75.
void lock_whole_file(int& descriptor, RecordLock kind, std::chrono::milliseconds bound,
                     const std::string& path) {
  const DWORD flags = kind == RecordLock::shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
  HANDLE file = handle_of(descriptor);
  if (lock_file(file, flags | LOCKFILE_FAIL_IMMEDIATELY)) return;
  if (GetLastError() != ERROR_LOCK_VIOLATION) fail_windows(GetLastError(), "lock", path);

  auto* wait = new LockWait{file, flags};
  HANDLE thread = CreateThread(nullptr, 64 * 1024, wait_for_lock, wait,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    const DWORD error = GetLastError();
    delete wait;
    fail_windows(error, "lock", path);
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (WaitForSingleObject(thread, static_cast<DWORD>(left.count())) == WAIT_OBJECT_0) break;
  }
  if (wait->state.exchange(LockWait::given_up) == LockWait::waiting) {
    CancelSynchronousIo(thread);  // ends the thread's wait where the system can
    CloseHandle(thread);
    descriptor = no_descriptor;
    fail(error_number::path_file_access_error,
         "lock " + path + ": still locked by another door after " +
             std::to_string(bound.count()) + " ms");
  }
  // The thread finished: its result stands, and it touches nothing more.
  const bool granted = wait->granted;
  const DWORD error = wait->error;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  delete wait;
  if (!granted) fail_windows(error, "lock", path);
}

}  // namespace file_system

namespace {

OVERLAPPED at_offset(long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  return at;
}

// Reads up to count bytes at offset, fewer only at the end of the file; -1 on a failure.
long long read_at(HANDLE file, char* bytes, std::size_t count, long long offset) {
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED at = at_offset(offset + static_cast<long long>(got));
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - got, 1 << 30));
    DWORD n = 0;
    if (!ReadFile(file, bytes + got, ask, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<long long>(got);
}

long long length_of(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// Cuts a file back to a length it had, after a failed write; a cut that fails too leaves
// the first failure to be reported.
bool cut_to(HANDLE file, long long length) {
  LARGE_INTEGER at{};
  at.QuadPart = length;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Opens a host path, with the door's error numbers for what fails.
HANDLE open_path(const std::string& path, DWORD access, DWORD disposition) {
  HANDLE file = open_handle(path, access, disposition);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (directory_exists(path)) fail_errno(EISDIR, "open", path);
    if (errno_for_windows_error(error) == ENOENT && !directory_exists(parent_of(path)))
      fail(error_number::path_not_found, "open " + path + ": directory not found");
    fail_windows(error, "open", path);
  }
  return file;
}

HANDLE create_new(const std::string& path, DWORD attributes) {
  return open_handle(path, GENERIC_WRITE, CREATE_NEW, attributes);
}

// A new file beside path, named after it and this process, to be renamed over it, with
// the old file's attributes; INVALID_HANDLE_VALUE when the folder takes no new files from
// this user (GetLastError ERROR_ACCESS_DENIED).
HANDLE open_replacement(const std::string& path, std::string& replacement, DWORD attributes) {
  replacement = path + "." + std::to_string(GetCurrentProcessId()) + ".new";
  HANDLE file = create_new(replacement, attributes);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    // Left by an earlier process with this number that was killed while writing it.
    DeleteFileW(windows_path(replacement).c_str());
    file = create_new(replacement, attributes);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      replacement.clear();
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    if (errno_for_windows_error(error) == ENOENT && !directory_exists(parent_of(path)))
      fail(error_number::path_not_found, "open " + path + ": directory not found");
    fail_windows(error, "open", path);
  }
  return file;
}

// Whether this process may open a name with the given access, as an open would be asked.
bool may_open(const std::string& path, DWORD access) {
  HANDLE file = open_handle(path, access, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Another program holds the file open in a way that keeps it from being replaced: a BBS
// showing a bulletin on another node, a virus scanner, a door looking at it a moment.
bool is_sharing_refusal(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
         code == ERROR_LOCK_VIOLATION;
}

// Renames the replacement over the file; 0, or the Windows error. A sharing refusal is
// tried again after 10, 20, 40, 80 and 160 ms (310 ms in all, asleep in between): most
// who hold a bulletin open, another door among them, hold it for moments only.
DWORD rename_over(const std::string& replacement, const std::string& path) {
  for (DWORD pause = 10;; pause *= 2) {
    if (MoveFileExW(windows_path(replacement).c_str(), windows_path(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    const DWORD error = GetLastError();
    if (!is_sharing_refusal(error) || pause > 160) return error;
    Sleep(pause);
  }
}

// Writes all of bytes at offset; false on a failure (GetLastError tells it).
bool write_at(HANDLE file, std::string_view bytes, long long offset) {
  for (std::size_t done = 0; done < bytes.size();) {
    OVERLAPPED at = at_offset(offset + static_cast<long long>(done));
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, count, &n, &at)) return false;
    if (n == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += n;
  }
  return true;
}

// The whole of an open file's contents; false on a failure.
bool read_all(HANDLE file, std::string& bytes) {
  const long long size = length_of(file);
  if (size < 0) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  const long long got = read_at(file, bytes.data(), bytes.size(), 0);
  if (got < 0) return false;
  bytes.resize(static_cast<std::size_t>(got));
  return true;
}

// What writing a replacement over the file itself came to.
enum class WrittenOver { done, refused, failed };

// For a file held open by others who share it for writing: the replacement's bytes are
// written over the file's own under an exclusive lock on the whole file. Windows' locks
// bind every handle: while the lock is held, a read of the file fails with a lock
// violation rather than see it part old and part new, and a reader that takes a shared
// lock first, as the door's own files are read, waits until the new contents are whole.
// A write that fails puts the old bytes back and cuts the file to its old length (failed,
// with GetLastError). refused: the file cannot be opened for writing, or its lock is not
// had within the door's bounded wait; it is left as it was.
WrittenOver write_over(const std::string& replacement, const std::string& path,
                       std::chrono::milliseconds lock_wait) {
  std::string new_bytes;
  HANDLE source = open_handle(replacement, GENERIC_READ, OPEN_EXISTING);
  if (source == INVALID_HANDLE_VALUE) return WrittenOver::failed;
  const bool read = read_all(source, new_bytes);
  const DWORD read_error = GetLastError();
  CloseHandle(source);
  if (!read) {
    SetLastError(read_error);
    return WrittenOver::failed;
  }
  HANDLE target = open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (target == INVALID_HANDLE_VALUE)
    return is_sharing_refusal(GetLastError()) ? WrittenOver::refused : WrittenOver::failed;
  int descriptor = descriptor_of(target);
  try {
    file_system::lock_whole_file(descriptor, RecordLock::exclusive, lock_wait, path);
  } catch (const DoorError&) {
    // Past the bound the waiting thread keeps the handle and closes it itself.
    if (descriptor != no_descriptor) close_handle(target);
    return WrittenOver::refused;
  }
  std::string old_bytes;
  const bool had_old = read_all(target, old_bytes);
  const bool written = had_old && write_at(target, new_bytes, 0) &&
                       cut_to(target, static_cast<long long>(new_bytes.size())) &&
                       FlushFileBuffers(target);
  const DWORD error = GetLastError();
  if (had_old && !written) {
    write_at(target, old_bytes, 0);
    cut_to(target, static_cast<long long>(old_bytes.size()));
  }
  close_handle(target);
  SetLastError(error);
  return written ? WrittenOver::done : WrittenOver::failed;
}

}  // namespace

namespace file_system {

int last_error() { return last_errno(); }

long long read_at(int descriptor, char* bytes, std::size_t count, long long offset) {
  return korvane::read_at(handle_of(descriptor), bytes, count, offset);
}

long long length_of(int descriptor) { return korvane::length_of(handle_of(descriptor)); }

bool cut_to(int descriptor, long long length) {
  return korvane::cut_to(handle_of(descriptor), length);
}

// A write at the end tells no position: the file's length before it is the mark, and the
// failed write's bytes are cut off while the file has grown by them alone.
long long append_mark(int descriptor) { return length_of(descriptor); }

void cut_failed_append(int descriptor, long long mark, std::size_t written) {
  if (mark >= 0 && length_of(descriptor) == mark + static_cast<long long>(written))
    cut_to(descriptor, mark);
}

std::FILE* open_reader(int& descriptor, const std::string& path) {
  const int reader =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle_of(descriptor)), _O_RDONLY | _O_BINARY);
  if (reader < 0) fail_errno(errno, "open", path);
  descriptor = no_descriptor;  // the stream owns the handle from here
  std::FILE* stream = _fdopen(reader, "rb");
  if (!stream) {
    const int error = errno;
    _close(reader);
    fail_errno(error, "open", path);
  }
  return stream;
}

int flush(int descriptor) { return FlushFileBuffers(handle_of(descriptor)) ? 0 : last_errno(); }

int close_descriptor(int descriptor) {
  return close_handle(handle_of(descriptor)) ? 0 : last_errno();
}

void remove_file(const std::string& path) { DeleteFileW(windows_path(path).c_str()); }

// The replacement takes the old file's place by a rename; where others hold the old one
// open, by being written over it (write_over); else the old one stays.
int put_in_place(std::string& replacement, const std::string& path,
                 std::chrono::milliseconds lock_wait, Files::Replaced& outcome) {
  DWORD refusal = rename_over(replacement, path);
  if (refusal == 0) return 0;
  if (is_sharing_refusal(refusal)) {
    const WrittenOver over = write_over(replacement, path, lock_wait);
    refusal = over == WrittenOver::failed ? GetLastError() : 0;
    remove_file(replacement);  // not needed any more
    replacement.clear();
    if (over == WrittenOver::refused) outcome = Files::Replaced::old_kept;
  }
  return refusal == 0 ? 0 : errno_for_windows_error(refusal);
}

}  // namespace file_system

// An absolute name keeps its drive ("C:\DOORS") or its server ("\\BBS\DOORS"); a drive
// with no folder after it ("C:KORVANE.PLR") is taken as relative, as on Linux.
std::string Files::resolve(std::string_view dos_path) const {
  std::string path;
  const bool drive = dos_path.size() >= 2 && dos_path[1] == ':' && is_letter(dos_path[0]);
  if (drive && dos_path.size() >= 3 && is_separator(dos_path[2])) {
    path = std::string(dos_path.substr(0, 2)) + "\\";
    dos_path.remove_prefix(3);
  } else {
    if (drive) dos_path.remove_prefix(2);
    if (dos_path.size() >= 2 && is_separator(dos_path[0]) && is_separator(dos_path[1])) {
      path = "\\\\";
      dos_path.remove_prefix(2);
    } else if (!dos_path.empty() && is_separator(dos_path[0])) {
      path = "\\";
    } else if (base_ != ".") {
      path = base_;
    }
  }
  for (std::string_view component : file_system::path_components(dos_path))
    path = join(path, component);
  return path.empty() ? "." : path;
}


void Files::open_on_disk(OpenFile& file, RecordLock lock, MissingRecords missing) {
  Existing existing;
  if (file.kind == Kind::text_replace) {
    existing = look_at(file.path);
    if (existing.exists && !existing.regular) {
      file.kind = Kind::text_write;
    } else if (existing.exists) {
      // A link stays a link: the file it leads to is the one replaced.
      if (!existing.final_path.empty()) file.path = existing.final_path;
      // A write-protected file stays protected, as it would against a write in place.
      // A file another program holds open without sharing it for writing is not
      // protected: close_replaced deals with it.
      HANDLE check = open_handle(file.path, GENERIC_WRITE, OPEN_EXISTING);
      if (check == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION)
        fail_windows(GetLastError(), "open", file.path);
      if (check != INVALID_HANDLE_VALUE) CloseHandle(check);
    }
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  switch (file.kind) {
    case Kind::text_read:
      handle = open_path(file.path, GENERIC_READ, OPEN_EXISTING);
      break;
    case Kind::text_write:
      // OPEN_ALWAYS and a cut rather than CREATE_ALWAYS: a hidden or system file keeps
      // its attributes, and a device is opened as it is.
      handle = open_path(file.path, GENERIC_WRITE, OPEN_ALWAYS);
      if (GetFileType(handle) == FILE_TYPE_DISK && !cut_to(handle, 0)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        fail_windows(error, "open", file.path);
      }
      break;
    case Kind::text_append:
      handle = open_path(file.path, GENERIC_WRITE, OPEN_ALWAYS);
      break;
    case Kind::records:
      // A file that must exist already, under a shared lock, is only read: a file this
      // process may not write can still be looked at.
      handle = open_path(file.path,
                         missing == MissingRecords::refuse && lock == RecordLock::shared
                             ? GENERIC_READ
                             : GENERIC_READ | GENERIC_WRITE,
                         missing == MissingRecords::create ? OPEN_ALWAYS : OPEN_EXISTING);
      break;
    case Kind::text_replace: {
      constexpr DWORD kept_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE |
                                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      const DWORD attributes = existing.attributes & kept_attributes;
      handle = open_replacement(file.path, file.replacement,
                                attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
      if (handle == INVALID_HANDLE_VALUE && existing.regular) {
        // A folder that takes no new files, holding a file the door may write: that file
        // is written in place.
        file.kind = Kind::text_write;
        handle = open_path(file.path, GENERIC_WRITE, TRUNCATE_EXISTING);
      } else if (handle == INVALID_HANDLE_VALUE) {
        fail_windows(GetLastError(), "open", file.path);
      }
      break;
    }
  }
  file.descriptor = descriptor_of(handle);
}

// A file on a disk written without an offset is written at its end, as a file opened for
// appending on Linux is: a line another process appends at the same time comes whole
// before or after this one. Files being written afresh are only ever written at the end.
int Files::write_bytes(const std::string&, int descriptor, std::string_view bytes,
                       long long offset, std::size_t& written) {
  written = 0;
  HANDLE file = handle_of(descriptor);
  const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
  while (written < bytes.size()) {
    const char* from = bytes.data() + written;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 30));
    DWORD n = 0;
    BOOL done;
    if (offset >= 0 || on_disk) {
      OVERLAPPED at = at_offset(offset + static_cast<long long>(written));
      if (offset < 0) at.Offset = at.OffsetHigh = 0xFFFFFFFF;  // the end of the file
      done = WriteFile(file, from, count, &n, &at);
    } else {
      done = WriteFile(file, from, count, &n, nullptr);
    }
    if (!done) return last_errno();
    if (n == 0) return ENOSPC;
    written += n;
  }
  return 0;
}

FileStatus Files::status(std::string_view dos_path) const {
  FileStatus result;
  if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos) return result;
  const std::string path = resolve(dos_path);
  WIN32_FILE_ATTRIBUTE_DATA found{};
  if (!GetFileAttributesExW(windows_path(path).c_str(), GetFileExInfoStandard, &found)) return result;
  result.exists = true;
  result.directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  result.size = static_cast<long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
  // Asked of the system as an open would be: the file's attributes and its access rules.
  result.readable = may_open(path, result.directory ? FILE_LIST_DIRECTORY : GENERIC_READ);
  result.writable = may_open(path, result.directory ? FILE_ADD_FILE : GENERIC_WRITE);
  return result;
}

void Files::make_directory(std::string_view dos_path) {
  const std::string path = resolve(dos_path);
  if (!CreateDirectoryW(windows_path(path).c_str(), nullptr))
    fail_windows(GetLastError(), "make folder", path);
}

void Files::remove_directory(std::string_view dos_path) {
  const std::string path = resolve(dos_path);
  if (!RemoveDirectoryW(windows_path(path).c_str())) fail_windows(GetLastError(), "remove folder", path);
}

// Without MOVEFILE_REPLACE_EXISTING a file at the new name stops the move, and without
// MOVEFILE_COPY_ALLOWED a move to another volume fails instead of copying.
void Files::move(std::string_view from_dos_path, std::string_view to_dos_path) {
  const std::string from = resolve(from_dos_path);
  const std::string to = resolve(to_dos_path);
  if (!MoveFileExW(windows_path(from).c_str(), windows_path(to).c_str(), MOVEFILE_WRITE_THROUGH))
    fail_windows(GetLastError(), "move", from + " to " + to);
}

}  // namespace korvane
