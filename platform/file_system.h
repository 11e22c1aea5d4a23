// The few file operations each system writes for itself, under the handle table, text
// reading, line writing, appending, record undo and replacement at close that Files keeps
// once in files.cc. An open file is named by an int: a descriptor on Linux, a handle on
// Windows. Only Files and the systems' own files code include this.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace korvane::file_system {

constexpr int no_descriptor = -1;

// '\\' or '/', which a DOS-style name may use alike.
bool is_separator(char c);
// The names a DOS-style path (without its drive or leading separators) passes through, in
// order: empty names and "." are left out, ".." is kept.
std::vector<std::string_view> path_components(std::string_view dos_path);

// Throws DoorError with the error number and "error N: what".
[[noreturn]] void fail(int error_number, const std::string& what);
// A failure of a file operation that ended with errno_value: its error number first, then
// the action, the path and the system's words for errno_value.
[[noreturn]] void fail_errno(int errno_value, const std::string& action, const std::string& path);

// The errno value for the last failed read_at, length_of, cut_to or flush.
int last_error();

// Locks the whole open file (also what it grows to) for reading or writing. A lock another
// process holds is waited for in the system, up to the bound; past it the failure is
// error 75, naming the file. A system that must give the file up then sets descriptor to
// no_descriptor.
void lock_whole_file(int& descriptor, RecordLock kind, std::chrono::milliseconds bound,
                     const std::string& path);
// Reads up to count bytes at offset, fewer only at the end of the file; -1 on a failure.
long long read_at(int descriptor, char* bytes, std::size_t count, long long offset);
// The file's length in bytes; -1 on a failure.
long long length_of(int descriptor);
// Cuts a file back to a length it had, after a failed write; false on a failure, which
// leaves the first failure to be reported.
bool cut_to(int descriptor, long long length);

// What a failed write to an appended file needs to know to cut its bytes back off: taken
// before the write (append_mark), then given with the bytes that reached the file. The
// bytes are cut off only while no other process has appended after them.
long long append_mark(int descriptor);
void cut_failed_append(int descriptor, long long mark, std::size_t written);

// A stream reading the open file, which owns it from here (a system whose stream takes the
// handle over sets descriptor to no_descriptor).
std::FILE* open_reader(int& descriptor, const std::string& path);
// Puts what was written on the disk; 0, or the errno of a failure.
int flush(int descriptor);
// Lets go of the file's lock and closes it; 0, or the errno of a failure.
int close_descriptor(int descriptor);
// Removes a file not needed any more; a failure is not reported.
void remove_file(const std::string& path);
// Puts the closed replacement in the file's place; 0, or the errno of a failure. A system
// that could not replace the file but wrote the new contents over it, or kept the old one,
// clears replacement (the file is gone) and says which in outcome.
int put_in_place(std::string& replacement, const std::string& path,
                 std::chrono::milliseconds lock_wait, Files::Replaced& outcome);

}  // namespace korvane::file_system
