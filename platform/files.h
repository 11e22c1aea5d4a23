// Files for the door: text files read and written line by line (CR LF), and files of
// fixed-length records. Names are DOS-style ("C:\DOORS\KORVANE.PLR"); each component is
// matched case-insensitively against what exists. Every failure throws DoorError with its
// error number.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace korvane {

using FileHandle = int;

// How a record file is locked while it is open: shared for a step that only reads,
// exclusive for a step that changes the file.
enum class RecordLock { shared, exclusive };
// What opening a record file does when the file is missing: a visit creates it empty;
// the sysop's tools take only a file that exists (error 53 otherwise) and then open it
// read-only under a shared lock.
enum class MissingRecords { create, refuse };

// What a name denotes on disk, and what this process may do with it.
struct FileStatus {
  bool exists = false;
  bool directory = false;
  bool readable = false;
  bool writable = false;
  long long size = 0;  // bytes, for a file
};

class Files {
 public:
  static constexpr std::chrono::milliseconds default_lock_wait{5000};

  // Relative names resolve against base_directory.
  explicit Files(std::string base_directory = ".");
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The host path a DOS-style name resolves to (the file itself need not exist).
  std::string resolve(std::string_view dos_path) const;

  FileHandle open_text_read(std::string_view dos_path);
  FileHandle open_text_write(std::string_view dos_path);   // created or replaced
  FileHandle open_text_append(std::string_view dos_path);  // created when missing
  // The next line without its CR LF or LF; error 62 when the file has no more lines.
  std::string read_line(FileHandle file);
  bool at_end(FileHandle file);
  // Writes the text and CR LF.
  void write_line(FileHandle file, std::string_view text);

  // A file of fixed-length records numbered from 1, created empty when missing. The
  // whole file is locked from the open to the close, so that doors on other nodes sharing
  // it see each step whole. The wait for a lock another process holds is bounded: past
  // the bound the open fails with error 75, naming the file.
  FileHandle open_records(std::string_view dos_path, int record_length,
                          RecordLock lock = RecordLock::exclusive,
                          MissingRecords missing = MissingRecords::create);
  void set_lock_wait(std::chrono::milliseconds bound) { lock_wait_ = bound; }
  // Reads record n into buffer. Past the end the buffer is all blanks and false is
  // returned (the end-of-file condition); otherwise true.
  bool read_record(FileHandle file, long record_number, std::string& buffer);
  void write_record(FileHandle file, long record_number, std::string_view buffer);

  void close(FileHandle file);
  void close_all();

  // Looks at a name without opening it: whether it exists, is a folder, and may be read
  // and written by this process.
  FileStatus status(std::string_view dos_path) const;
  // A new folder; error 58 when the name exists already.
  void make_directory(std::string_view dos_path);
  // Removes an empty folder.
  void remove_directory(std::string_view dos_path);
  // Moves a file to a new name without copying it (the bytes and dates stay as they are).
  // Never replaces a file: error 58 when the new name exists; error 74 when the two names
  // are on different file systems.
  void move(std::string_view from_dos_path, std::string_view to_dos_path);
  int open_count() const { return static_cast<int>(open_.size()); }

 private:
  struct OpenFile {
    std::FILE* stream = nullptr;
    int record_length = 0;  // 0 for text files
    bool reading = false;   // a text file opened for reading
    bool failed = false;    // an input/output failure was already reported
  };
  OpenFile& get(FileHandle file);
  FileHandle open(std::string_view dos_path, const char* mode, int record_length,
                  RecordLock lock = RecordLock::exclusive, bool create = true);

  std::string base_;
  std::chrono::milliseconds lock_wait_ = default_lock_wait;
  std::map<FileHandle, OpenFile> open_;
  FileHandle next_ = 1;
};

// The door's error number for an errno value of a failed file or device operation.
int error_number_for_errno(int errno_value);

}  // namespace korvane
