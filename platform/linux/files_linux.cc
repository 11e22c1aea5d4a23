// Files on Linux: DOS-style names resolved case-insensitively against the directories
// that exist, and the file operations files.cc builds text and record files from.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/door_error.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace korvane {

namespace {

using file_system::fail;
using file_system::fail_errno;
using file_system::is_separator;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry of a directory that a name denotes: the exact name when it exists, else the
// first in sorted order of the entries that differ from it only by case, else the name
// as given (a file that is still to be created).
std::string match_entry(const std::string& directory, std::string_view name) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return std::string(name);
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    std::string_view candidate = entry->d_name;
    if (candidate == name) {
      found = true;
      best = std::string(name);
      break;
    }
    if (same_ignoring_case(candidate, name) && (!found || candidate < best)) {
      best = std::string(candidate);
      found = true;
    }
  }
  closedir(listing);
  return found ? best : std::string(name);
}

bool directory_exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// C libraries before glibc 2.41 name the timer's target thread only by the union member.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

timespec timespec_of(std::chrono::nanoseconds span) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(span.count() / 1000000000);
  result.tv_nsec = static_cast<long>(span.count() % 1000000000);
  return result;
}

// Ends a blocking lock wait when its time is up: a timer sends SIGALRM to this thread,
// whose handler does nothing and is installed without SA_RESTART, so the wait returns
// EINTR. After its first expiry the timer repeats, so an expiry that came just before the
// wait began is followed by another one.
class LockWaitTimer {
 public:
  explicit LockWaitTimer(const std::string& path) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &saved_action_);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarm, &saved_mask_);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event.sigev_notify_thread_id = ::gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
      int error = errno;
      restore();
      fail_errno(error, "lock", path);
    }
  }
  ~LockWaitTimer() {
    // A last expiry is delivered to the idle handler before the old handling returns.
    timer_delete(timer_);
    restore();
  }
  LockWaitTimer(const LockWaitTimer&) = delete;
  LockWaitTimer& operator=(const LockWaitTimer&) = delete;

  void arm(std::chrono::nanoseconds after) {
    constexpr std::chrono::milliseconds repeat{20};
    itimerspec setting{};
    setting.it_value = timespec_of(std::max(after, std::chrono::nanoseconds(1)));
    setting.it_interval = timespec_of(repeat);
    timer_settime(timer_, 0, &setting, nullptr);
  }

 private:
  void restore() {
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
    ::sigaction(SIGALRM, &saved_action_, nullptr);
  }

  timer_t timer_{};
  struct sigaction saved_action_ {};
  sigset_t saved_mask_{};
};

}  // namespace

namespace file_system {

int last_error() { return errno; }

// Locks the whole open file (also what it grows to) for reading or writing. The lock
// belongs to the open file description where the kernel has such locks, else to the
// process; either way the kernel drops it when the file is closed or the process dies.
// A lock another process holds is waited for in the kernel, up to the bound.
void lock_whole_file(int& descriptor, RecordLock kind, std::chrono::milliseconds bound,
                     const std::string& path) {
  flock request{};
  request.l_type = kind == RecordLock::shared ? F_RDLCK : F_WRLCK;
  request.l_whence = SEEK_SET;  // start 0, length 0: the whole file
  int try_lock = F_OFD_SETLK, wait_for_lock = F_OFD_SETLKW;
  int result = ::fcntl(descriptor, try_lock, &request);
  if (result != 0 && errno == EINVAL) {
    // The kernel or the file system refuses locks of the open file description.
    try_lock = F_SETLK;
    wait_for_lock = F_SETLKW;
    result = ::fcntl(descriptor, try_lock, &request);
  }
  if (result == 0) return;
  if (errno != EAGAIN && errno != EACCES && errno != EINTR) fail_errno(errno, "lock", path);

  const auto deadline = std::chrono::steady_clock::now() + bound;
  LockWaitTimer timer(path);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0))
      fail(error_number::path_file_access_error,
           "lock " + path + ": still locked by another door after " +
               std::to_string(bound.count()) + " ms");
    timer.arm(left);
    if (::fcntl(descriptor, wait_for_lock, &request) == 0) return;
    // EINTR: the timer, or another signal; the time left decides.
    if (errno != EINTR) fail_errno(errno, "lock", path);
  }
}


long long read_at(int descriptor, char* bytes, std::size_t count, long long offset) {
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(descriptor, bytes + got, count - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

long long length_of(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 ? status.st_size : -1;
}

bool cut_to(int descriptor, long long length) {
  return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}

// A file opened for appending is written at its end, and its position is left after what
// was written: the bytes of a failed write are the last ones while the position is the
// file's end, so no mark is needed beforehand.
long long append_mark(int) { return -1; }

void cut_failed_append(int descriptor, long long, std::size_t written) {
  off_t end = ::lseek(descriptor, 0, SEEK_CUR);
  if (end >= 0 && length_of(descriptor) == end) cut_to(descriptor, end - static_cast<off_t>(written));
}

std::FILE* open_reader(int& descriptor, const std::string& path) {
  std::FILE* reader = fdopen(descriptor, "rb");
  if (!reader) fail_errno(errno, "open", path);
  return reader;
}

int flush(int descriptor) { return ::fsync(descriptor) != 0 ? errno : 0; }

int close_descriptor(int descriptor) { return ::close(descriptor) != 0 ? errno : 0; }

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

// A rename replaces a file whoever holds it open.
int put_in_place(std::string& replacement, const std::string& path, std::chrono::milliseconds,
                 Files::Replaced&) {
  return ::rename(replacement.c_str(), path.c_str()) != 0 ? errno : 0;
}

}  // namespace file_system

namespace {

// Opens a host path, with the door's error numbers for what fails.
int open_path(const std::string& path, int flags) {
  int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    int error = errno;
    if (error == ENOENT && !directory_exists(parent_of(path)))
      fail(error_number::path_not_found, "open " + path + ": directory not found");
    fail_errno(error, "open", path);
  }
  struct stat status;
  if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    fail_errno(EISDIR, "open", path);
  }
  return descriptor;
}

// A new file beside path, named after it and this process, to be renamed over it; -1
// when the folder takes no new files from this user (errno EACCES or EPERM).
int open_replacement(const std::string& path, std::string& replacement) {
  replacement = path + "." + std::to_string(::getpid()) + ".new";
  int descriptor = ::open(replacement.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) {
    // Left by an earlier process with this number that was killed while writing it.
    ::unlink(replacement.c_str());
    descriptor = ::open(replacement.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (descriptor < 0) {
    int error = errno;
    if (error == EACCES || error == EPERM) {
      replacement.clear();
      errno = error;
      return -1;
    }
    if (error == ENOENT && !directory_exists(parent_of(path)))
      fail(error_number::path_not_found, "open " + path + ": directory not found");
    fail_errno(error, "open", path);
  }
  return descriptor;
}

}  // namespace

std::string Files::resolve(std::string_view dos_path) const {
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z')))
    dos_path.remove_prefix(2);
  std::string path;
  if (!dos_path.empty() && is_separator(dos_path[0])) {
    path = "/";
  } else if (base_ != ".") {
    path = base_;
  }
  for (std::string_view component : file_system::path_components(dos_path))
    path = join(path, component == ".." ? std::string("..") : match_entry(path, component));
  return path.empty() ? "." : path;
}


void Files::open_on_disk(OpenFile& file, RecordLock lock, MissingRecords missing) {
  struct stat status {};
  if (file.kind == Kind::text_replace) {
    // A link stays a link: the file it leads to is the one replaced.
    if (::stat(file.path.c_str(), &status) != 0) {
      status.st_mode = 0;
    } else if (!S_ISREG(status.st_mode)) {
      file.kind = Kind::text_write;
    } else {
      if (char* target = ::realpath(file.path.c_str(), nullptr)) {
        file.path = target;
        std::free(target);
      }
      // A write-protected file stays protected, as it would against a write in place.
      if (::access(file.path.c_str(), W_OK) != 0) fail_errno(errno, "open", file.path);
    }
  }
  switch (file.kind) {
    case Kind::text_read:
      file.descriptor = open_path(file.path, O_RDONLY);
      break;
    case Kind::text_write:
      file.descriptor = open_path(file.path, O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case Kind::text_append:
      file.descriptor = open_path(file.path, O_WRONLY | O_CREAT | O_APPEND);
      break;
    case Kind::records:
      // A file that must exist already, under a shared lock, is only read: a file this
      // process may not write can still be looked at.
      file.descriptor = open_path(file.path, missing == MissingRecords::create ? O_RDWR | O_CREAT
                                             : lock == RecordLock::shared    ? O_RDONLY
                                                                              : O_RDWR);
      break;
    case Kind::text_replace:
      file.descriptor = open_replacement(file.path, file.replacement);
      if (file.descriptor < 0 && S_ISREG(status.st_mode)) {
        // A folder that takes no new files, holding a file the door may write: that file
        // is written in place.
        file.kind = Kind::text_write;
        file.descriptor = open_path(file.path, O_WRONLY | O_TRUNC);
      } else if (file.descriptor < 0) {
        fail_errno(errno, "open", file.path);
      } else if (S_ISREG(status.st_mode)) {
        ::fchmod(file.descriptor, status.st_mode & 07777);  // the old file's permissions
      }
      break;
  }
}

int Files::write_bytes(const std::string&, int descriptor, std::string_view bytes,
                       long long offset, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const char* from = bytes.data() + written;
    std::size_t count = bytes.size() - written;
    ssize_t n = offset < 0 ? ::write(descriptor, from, count)
                           : ::pwrite(descriptor, from, count,
                                      static_cast<off_t>(offset) + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}


FileStatus Files::status(std::string_view dos_path) const {
  FileStatus result;
  if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos) return result;
  const std::string path = resolve(dos_path);
  struct stat found;
  if (::stat(path.c_str(), &found) != 0) return result;
  result.exists = true;
  result.directory = S_ISDIR(found.st_mode);
  result.size = static_cast<long long>(found.st_size);
  // Asked for this process's own user and groups, as an open would be.
  result.readable = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
  result.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  return result;
}

void Files::make_directory(std::string_view dos_path) {
  const std::string path = resolve(dos_path);
  if (::mkdir(path.c_str(), 0777) != 0) fail_errno(errno, "make folder", path);
}

void Files::remove_directory(std::string_view dos_path) {
  const std::string path = resolve(dos_path);
  if (::rmdir(path.c_str()) != 0) fail_errno(errno, "remove folder", path);
}

void Files::move(std::string_view from_dos_path, std::string_view to_dos_path) {
  const std::string from = resolve(from_dos_path);
  const std::string to = resolve(to_dos_path);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  // File systems without the no-replace move (some network ones): look, then move.
  if (error == EINVAL) {
    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0) error = EEXIST;
    else if (::rename(from.c_str(), to.c_str()) == 0) return;
    else error = errno;
  }
  fail_errno(error, "move", from + " to " + to);
}


}  // namespace korvane
