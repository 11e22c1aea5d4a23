// What every system's files share: the handle table, text reading, line writing,
// appending, record undo and replacement at close, over the few operations each system
// writes for itself (file_system.h); and the door's error numbers for the errno values of
// failed file and device operations (Windows takes its own error codes to these values).
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/door_error.h"
#include "platform/file_system.h"

namespace korvane {

namespace {

struct ErrnoMapping {
  int errno_value;
  int error_number;
};

// ENOENT is "file not found" here; callers that find the directory missing say 76.
constexpr ErrnoMapping errno_table[] = {
    {ENOENT, error_number::file_not_found},
    {ENOTDIR, error_number::path_not_found},
    {EACCES, error_number::permission_denied},
    {EPERM, error_number::permission_denied},
    {EROFS, error_number::permission_denied},
    {ETXTBSY, error_number::permission_denied},
    {ENOSPC, error_number::disk_full},
#ifdef EDQUOT  // disk quotas: not on Windows
    {EDQUOT, error_number::disk_full},
#endif
    {EFBIG, error_number::disk_full},
    {EMFILE, error_number::too_many_files},
    {ENFILE, error_number::too_many_files},
    {ENAMETOOLONG, error_number::bad_file_name},
    {EINVAL, error_number::bad_file_name},
    {EILSEQ, error_number::bad_file_name},
    {EIO, error_number::device_io_error},
    {EISDIR, error_number::path_file_access_error},
    {EBUSY, error_number::path_file_access_error},
    {ENXIO, error_number::device_unavailable},
    {ENODEV, error_number::device_unavailable},
    {ETIMEDOUT, error_number::device_timeout},
    {ENOMEM, error_number::out_of_memory},
    {EBADF, error_number::bad_file_number},
    {EEXIST, error_number::file_already_exists},
    {EXDEV, error_number::rename_across_disks},
    {ENOTTY, error_number::device_io_error},
};

}  // namespace

int error_number_for_errno(int errno_value) {
  for (const ErrnoMapping& mapping : errno_table)
    if (mapping.errno_value == errno_value) return mapping.error_number;
  return error_number::path_file_access_error;
}

namespace file_system {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> path_components(std::string_view dos_path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = start;
    while (end < dos_path.size() && !is_separator(dos_path[end])) ++end;
    std::string_view component = dos_path.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(component);
    start = end + 1;
  }
  return components;
}

void fail(int error_number, const std::string& what) {
  throw DoorError(error_number, "error " + std::to_string(error_number) + ": " + what);
}

void fail_errno(int errno_value, const std::string& action, const std::string& path) {
  fail(error_number_for_errno(errno_value),
       action + " " + path + ": " + std::strerror(errno_value));
}

}  // namespace file_system

using namespace file_system;

namespace {

constexpr int end_of_file_mark = 26;  // Ctrl-Z ends a DOS text file

// Reports a failure of an open file once: closing it later does not report it again.
template <typename OpenFile>
[[noreturn]] void fail_file(OpenFile& file, int errno_value, const std::string& action) {
  file.failed = true;
  fail_errno(errno_value, action, "file");
}

// The byte offset of a record, or 63 when the number is out of range.
long long record_offset(long record_number, int record_length) {
  if (record_number < 1 ||
      record_number > std::numeric_limits<long long>::max() / record_length)
    fail(error_number::bad_record_number, "bad record number");
  return static_cast<long long>(record_number - 1) * record_length;
}

}  // namespace

Files::Files(std::string base_directory) : base_(std::move(base_directory)) {}

Files::~Files() {
  for (auto& [handle, file] : open_) abandon(file);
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
  open_on_disk(file, lock, missing);
  try {
    if (kind == Kind::records) lock_whole_file(file.descriptor, lock, lock_wait_, file.path);
    if (kind == Kind::text_read) file.reader = open_reader(file.descriptor, file.path);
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

// A line is written at once, not buffered, so that a failure is seen at the line that
// caused it. What reached an appended file of a failed line is cut back off, unless
// another process has appended after it meanwhile.
void Files::write_text(OpenFile& file, const std::string& bytes) {
  const bool appended = file.kind == Kind::text_append;
  const long long mark = appended ? append_mark(file.descriptor) : -1;
  std::size_t written = 0;
  int error = write_bytes(file.path, file.descriptor, bytes, -1, written);
  if (error == 0) return;
  if (appended && written > 0) cut_failed_append(file.descriptor, mark, written);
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

bool Files::read_record(FileHandle file, long record_number, std::string& buffer) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  std::size_t length = static_cast<std::size_t>(open_file.record_length);
  long long offset = record_offset(record_number, open_file.record_length);
  buffer.assign(length, ' ');
  long long got = read_at(open_file.descriptor, buffer.data(), length, offset);
  if (got < 0) fail_file(open_file, last_error(), "read");
  if (static_cast<std::size_t>(got) == length) return true;
  buffer.assign(length, ' ');  // a partial last record reads as blank, like one past the end
  return false;
}

void Files::write_record(FileHandle file, long record_number, std::string_view buffer) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  if (buffer.size() != static_cast<std::size_t>(open_file.record_length))
    fail(error_number::bad_record_length, "record buffer of the wrong length");
  long long offset = record_offset(record_number, open_file.record_length);
  const int descriptor = open_file.descriptor;
  long long before = length_of(descriptor);
  if (before < 0) fail_file(open_file, last_error(), "write");
  // What the record covers of the file as it is, to put back if the write fails.
  const long long record_length = static_cast<long long>(buffer.size());
  std::string covered(
      static_cast<std::size_t>(std::clamp<long long>(before - offset, 0, record_length)), ' ');
  if (read_at(descriptor, covered.data(), covered.size(), offset) !=
      static_cast<long long>(covered.size()))
    fail_file(open_file, last_error(), "read");

  int error = 0;
  std::size_t written = 0;
  // Records skipped over by a write past the end are filled with blanks, not zero bytes,
  // so they read back as blank records.
  const std::string blanks(65536, ' ');
  for (long long at = before; error == 0 && at < offset;) {
    std::size_t piece = static_cast<std::size_t>(std::min<long long>(offset - at, 65536));
    error = write_bytes(open_file.path, descriptor, {blanks.data(), piece}, at, written);
    at += static_cast<long long>(piece);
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
  long long size = length_of(open_file.descriptor);
  if (size < 0) fail_file(open_file, last_error(), "seek");
  return size;
}

void Files::cut_back(FileHandle file, long long length) {
  OpenFile& open_file = get(file);
  if (open_file.kind != Kind::records) fail(error_number::bad_file_mode, "not a record file");
  if (!cut_to(open_file.descriptor, length)) fail_file(open_file, last_error(), "write");
}

void Files::abandon(OpenFile& file) {
  if (file.reader) std::fclose(file.reader);
  else if (file.descriptor != no_descriptor) close_descriptor(file.descriptor);
  file.reader = nullptr;
  file.descriptor = no_descriptor;
  if (!file.replacement.empty()) remove_file(file.replacement);
  file.replacement.clear();
}

void Files::close(FileHandle file) { close_replaced(file); }

Files::Replaced Files::close_replaced(FileHandle file) {
  OpenFile open_file = get(file);
  open_.erase(file);
  if (open_file.failed) {
    abandon(open_file);  // reported at the read or write already
    return Replaced::new_contents;
  }
  int error = 0;
  // The new file's lines are on the disk before it takes the old one's place.
  if (open_file.kind == Kind::text_replace) error = flush(open_file.descriptor);
  if (error == 0 && open_file.reader && std::ferror(open_file.reader)) error = EIO;
  if (open_file.reader) {
    if (std::fclose(open_file.reader) != 0 && error == 0) error = errno;
  } else if (const int closed = close_descriptor(open_file.descriptor); closed != 0 && error == 0) {
    error = closed;
  }
  open_file.reader = nullptr;
  open_file.descriptor = no_descriptor;
  Replaced outcome = Replaced::new_contents;
  if (error == 0 && open_file.kind == Kind::text_replace)
    error = put_in_place(open_file.replacement, open_file.path, lock_wait_, outcome);
  if (error == 0) return outcome;
  abandon(open_file);
  fail_errno(error, "close", open_file.path);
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
