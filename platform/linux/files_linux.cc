// Files on Linux: DOS-style names resolved case-insensitively against the directories
// that exist, text files with CR LF lines, and fixed-length record files.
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
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/linux/errno_error_linux.h"

namespace korvane {

namespace {

constexpr int end_of_file_mark = 26;  // Ctrl-Z ends a DOS text file

[[noreturn]] void fail(int error_number, const std::string& what) {
  throw DoorError(error_number, "error " + std::to_string(error_number) + ": " + what);
}

// A file's failure names its error number first.
[[noreturn]] void fail_errno(int errno_value, const std::string& action, const std::string& path) {
  const DoorError failure = errno_error(errno_value, action + " " + path);
  fail(failure.number, failure.what());
}

// Reports a failure of an open file once: closing it later does not report it again.
template <typename OpenFile>
[[noreturn]] void fail_file(OpenFile& file, int errno_value, const std::string& action) {
  file.failed = true;
  fail_errno(errno_value, action, "file");
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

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

// Locks the whole open file (also what it grows to) for reading or writing. The lock
// belongs to the open file description where the kernel has such locks, else to the
// process; either way the kernel drops it when the file is closed or the process dies.
// A lock another process holds is waited for in the kernel, up to the bound.
void lock_whole_file(int descriptor, RecordLock kind, std::chrono::milliseconds bound,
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

// Reads up to count bytes at offset, fewer only at the end of the file.
ssize_t read_at(int descriptor, char* bytes, std::size_t count, off_t offset) {
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(descriptor, bytes + got, count - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Cuts a file back to a length it had, after a failed write; a cut that fails too leaves
// the first failure to be reported.
bool cut_to(int descriptor, off_t length) { return ::ftruncate(descriptor, length) == 0; }

off_t length_of(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 ? status.st_size : -1;
}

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

Files::Files(std::string base_directory) : base_(std::move(base_directory)) {}

Files::~Files() {
  for (auto& [handle, file] : open_) abandon(file);
}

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
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = start;
    while (end < dos_path.size() && !is_separator(dos_path[end])) ++end;
    std::string_view component = dos_path.substr(start, end - start);
    if (component == "..") {
      path = join(path, "..");
    } else if (!component.empty() && component != ".") {
      path = join(path, match_entry(path, component));
    }
    start = end + 1;
  }
  return path.empty() ? "." : path;
}

FileHandle Files::add(OpenFile file) {
  FileHandle handle = next_++;
  open_[handle] = std::move(file);
  return handle;
}

FileHandle Files::open(std::string_view dos_path, Kind kind, int record_length, RecordLock lock,
                       MissingRecords missing) {
  if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos)
    fail(error_number::bad_file_name, "bad file name");
  OpenFile file;
  file.kind = kind;
  file.record_length = record_length;
  file.path = resolve(dos_path);
  struct stat status {};
  if (kind == Kind::text_replace) {
    // A link stays a link: the file it leads to is the one replaced.
    if (::stat(file.path.c_str(), &status) != 0) {
      status.st_mode = 0;
    } else if (!S_ISREG(status.st_mode)) {
      file.kind = kind = Kind::text_write;
    } else {
      if (char* target = ::realpath(file.path.c_str(), nullptr)) {
        file.path = target;
        std::free(target);
      }
      // A write-protected file stays protected, as it would against a write in place.
      if (::access(file.path.c_str(), W_OK) != 0) fail_errno(errno, "open", file.path);
    }
  }
  switch (kind) {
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
  try {
    if (kind == Kind::records) lock_whole_file(file.descriptor, lock, lock_wait_, file.path);
    if (kind == Kind::text_read && !(file.reader = fdopen(file.descriptor, "rb")))
      fail_errno(errno, "open", file.path);
  } catch (...) {
    abandon(file);
    throw;
  }
  return add(std::move(file));
}

FileHandle Files::open_text_read(std::string_view dos_path) {
  return open(dos_path, Kind::text_read);
}
FileHandle Files::open_text_write(std::string_view dos_path) {
  return open(dos_path, Kind::text_replace);
}
FileHandle Files::open_text_append(std::string_view dos_path) {
  return open(dos_path, Kind::text_append);
}

Files::OpenFile& Files::get(FileHandle file) {
  auto it = open_.find(file);
  if (it == open_.end()) fail(error_number::bad_file_number, "file not open");
  return it->second;
}

bool Files::at_end(FileHandle file) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::text_read)
    fail(error_number::bad_file_mode, "not a text file open for reading");
  int c = std::getc(open_file.reader);
  if (c == EOF) {
    if (std::ferror(open_file.reader)) fail_file(open_file, errno, "read");
    return true;
  }
  std::ungetc(c, open_file.reader);
  return c == end_of_file_mark;
}

std::string Files::read_line(FileHandle file) {
  if (at_end(file)) fail(error_number::input_past_end, "input past end of file");
  OpenFile& open_file = get(file);
  std::FILE* stream = open_file.reader;
  std::string line;
  for (int c = std::getc(stream); c != EOF && c != '\n'; c = std::getc(stream)) {
    if (c == end_of_file_mark) {
      std::ungetc(c, stream);
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(stream)) fail_file(open_file, errno, "read");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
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

// A line is written at once, not buffered, so that a failure is seen at the line that
// caused it. What reached an appended file of a failed line is cut back off, unless
// another process has appended after it meanwhile.
void Files::write_text(OpenFile& file, const std::string& bytes) {
  std::size_t written = 0;
  int error = write_bytes(file.path, file.descriptor, bytes, -1, written);
  if (error == 0) return;
  if (file.kind == Kind::text_append && written > 0) {
    off_t end = ::lseek(file.descriptor, 0, SEEK_CUR);
    if (end >= 0 && length_of(file.descriptor) == end)
      cut_to(file.descriptor, end - static_cast<off_t>(written));
  }
  fail_file(file, error, "write");
}

void Files::write_line(FileHandle file, std::string_view text) {
  OpenFile& open_file = get(file);
  if (open_file.kind == Kind::records || open_file.kind == Kind::text_read)
    fail(error_number::bad_file_mode, "not a text file open for writing");
  write_text(open_file, std::string(text) + "\r\n");
}

void Files::append_line(std::string_view dos_path, std::string_view text) {
  const FileHandle handle = open(dos_path, Kind::text_append);
  try {
    OpenFile& file = get(handle);
    // Under the lock the file's end is this line's, so a failed write is cut back whole.
    lock_whole_file(file.descriptor, RecordLock::exclusive, lock_wait_, file.path);
    write_text(file, std::string(text) + "\r\n");
  } catch (...) {
    abandon(get(handle));
    open_.erase(handle);
    throw;
  }
  close(handle);
}

FileHandle Files::open_records(std::string_view dos_path, int record_length, RecordLock lock,
                               MissingRecords missing) {
  if (record_length < 1) fail(error_number::bad_record_length, "bad record length");
  return open(dos_path, Kind::records, record_length, lock, missing);
}

namespace {

// The byte offset of a record, or 63 when the number is out of range.
off_t record_offset(long record_number, int record_length) {
  if (record_number < 1 || record_number > std::numeric_limits<off_t>::max() / record_length)
    fail(error_number::bad_record_number, "bad record number");
  return static_cast<off_t>(record_number - 1) * record_length;
}

}  // namespace

bool Files::read_record(FileHandle file, long record_number, std::string& buffer) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  std::size_t length = static_cast<std::size_t>(open_file.record_length);
  off_t offset = record_offset(record_number, open_file.record_length);
  buffer.assign(length, ' ');
  ssize_t got = read_at(open_file.descriptor, buffer.data(), length, offset);
  if (got < 0) fail_file(open_file, errno, "read");
  if (static_cast<std::size_t>(got) == length) return true;
  buffer.assign(length, ' ');  // a partial last record reads as blank, like one past the end
  return false;
}

void Files::write_record(FileHandle file, long record_number, std::string_view buffer) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  if (buffer.size() != static_cast<std::size_t>(open_file.record_length))
    fail(error_number::bad_record_length, "record buffer of the wrong length");
  off_t offset = record_offset(record_number, open_file.record_length);
  const int descriptor = open_file.descriptor;
  off_t before = length_of(descriptor);
  if (before < 0) fail_file(open_file, errno, "write");
  // What the record covers of the file as it is, to put back if the write fails.
  const off_t record_length = static_cast<off_t>(buffer.size());
  std::string covered(static_cast<std::size_t>(std::clamp<off_t>(before - offset, 0, record_length)),
                      ' ');
  if (read_at(descriptor, covered.data(), covered.size(), offset) !=
      static_cast<ssize_t>(covered.size()))
    fail_file(open_file, errno, "read");

  int error = 0;
  std::size_t written = 0;
  // Records skipped over by a write past the end are filled with blanks, not zero bytes,
  // so they read back as blank records.
  const std::string blanks(65536, ' ');
  for (off_t at = before; error == 0 && at < offset;) {
    std::size_t piece = static_cast<std::size_t>(std::min<off_t>(offset - at, 65536));
    error = write_bytes(open_file.path, descriptor, {blanks.data(), piece}, at, written);
    at += static_cast<off_t>(piece);
  }
  if (error == 0) error = write_bytes(open_file.path, descriptor, buffer, offset, written);
  if (error == 0) return;
  // Putting back needs no room on the disk: the bytes covered exist, and cutting frees.
  std::size_t ignored = 0;
  if (!covered.empty()) write_bytes(open_file.path, descriptor, covered, offset, ignored);
  if (length_of(descriptor) > before) cut_to(descriptor, before);
  fail_file(open_file, error, "write");
}

long long Files::length(FileHandle file) {
  OpenFile& open_file = get(file);
  off_t size = length_of(open_file.descriptor);
  if (size < 0) fail_file(open_file, errno, "seek");
  return size;
}

void Files::cut_back(FileHandle file, long long length) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  if (!cut_to(open_file.descriptor, static_cast<off_t>(length)))
    fail_file(open_file, errno, "write");
}

void Files::abandon(OpenFile& file) {
  if (file.reader) std::fclose(file.reader);
  else if (file.descriptor >= 0) ::close(file.descriptor);
  file.reader = nullptr;
  file.descriptor = -1;
  if (!file.replacement.empty()) ::unlink(file.replacement.c_str());
  file.replacement.clear();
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

void Files::close(FileHandle file) {
  OpenFile open_file = get(file);
  open_.erase(file);
  if (open_file.failed) {
    abandon(open_file);  // reported at the read or write already
    return;
  }
  int error = 0;
  // The new file's lines are on the disk before it takes the old one's place.
  if (open_file.kind == Kind::text_replace && ::fsync(open_file.descriptor) != 0) error = errno;
  if (error == 0 && open_file.reader && std::ferror(open_file.reader)) error = EIO;
  int closed = open_file.reader ? std::fclose(open_file.reader) : ::close(open_file.descriptor);
  if (closed != 0 && error == 0) error = errno;
  open_file.reader = nullptr;
  open_file.descriptor = -1;
  if (error == 0 && open_file.kind == Kind::text_replace &&
      ::rename(open_file.replacement.c_str(), open_file.path.c_str()) != 0)
    error = errno;
  if (error == 0) return;
  abandon(open_file);
  fail_errno(error, "close", open_file.path);
}

// A rename replaces a file whoever holds it open.
Files::Replaced Files::close_replaced(FileHandle file) {
  close(file);
  return Replaced::new_contents;
}

void Files::close_all() {
  // Every file is closed even when one fails; the first failure is reported afterwards.
  // A file still being replaced was abandoned by a failure or an exit: its old contents
  // stay.
  std::vector<FileHandle> handles;
  for (const auto& entry : open_) handles.push_back(entry.first);
  std::optional<DoorError> first;
  for (FileHandle handle : handles) {
    if (open_[handle].kind == Kind::text_replace) {
      abandon(open_[handle]);
      open_.erase(handle);
      continue;
    }
    try {
      close(handle);
    } catch (const DoorError& error) {
      if (!first) first = error;
    }
  }
  if (first) throw *first;
}

}  // namespace korvane
