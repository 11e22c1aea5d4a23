// Files for the door: text files read and written line by line (CR LF), and files of
// fixed-length records. Names are DOS-style ("C:\DOORS\KORVANE.PLR"); each component is
// matched case-insensitively against what exists. Every failure throws DoorError with its
// error number. A write that fails leaves no part of itself behind: an appended line or
// record is cut back off, a rewritten record is put back as it was, and a file being
// replaced keeps its old contents.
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
  virtual ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The host path a DOS-style name resolves to (the file itself need not exist).
  std::string resolve(std::string_view dos_path) const;

  FileHandle open_text_read(std::string_view dos_path);
  // Created or replaced whole: the lines go to a new file beside it, which takes the
  // file's place when close() is reached. A file abandoned before that (a failure, or
  // close_all() at an exit) leaves the old file, or none, as it was. A device or other
  // file that is not a regular file is written in place.
  FileHandle open_text_write(std::string_view dos_path);
  FileHandle open_text_append(std::string_view dos_path);  // created when missing
  // The next line without its CR LF or LF; error 62 when the file has no more lines.
  std::string read_line(FileHandle file);
  bool at_end(FileHandle file);
  // Writes the text and CR LF.
  void write_line(FileHandle file, std::string_view text);
  // Appends the text and CR LF to a text file, created when missing, in one write under
  // an exclusive lock on the whole file (the same bounded wait as a record file's), so
  // that the lines several processes append never mix. A failed write leaves none of
  // the line in the file.
  void append_line(std::string_view dos_path, std::string_view text);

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
  // Writes the buffer as record n, whole or not at all: when the write fails, the file is
  // cut back to its length before and the bytes it covered are put back.
  void write_record(FileHandle file, long record_number, std::string_view buffer);
  // The length in bytes of an open record file, and cutting it back to a length it had
  // before, to undo records appended by a step that failed later.
  long long length(FileHandle file);
  void cut_back(FileHandle file, long long length);

  // Closes the file; a file being replaced takes the old one's place now.
  void close(FileHandle file);
  // What became of a file being replaced (open_text_write) when it was closed.
  enum class Replaced { new_contents, old_kept };
  // Closes a file opened by open_text_write, as close() does. Where the system will not
  // let the old file be replaced while another program holds it open (Windows), and it
  // cannot be written over whole either, the old file stays as it was and old_kept is
  // returned: the new contents are dropped, which is no failure.
  Replaced close_replaced(FileHandle file);
  // Closes every file; files being replaced are abandoned (see open_text_write).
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

 protected:
  // Writes all of bytes to an open file at offset, or at its position when offset is
  // negative. Returns 0, or the errno of a failure, with `written` the bytes that reached
  // the file. `path` names the file (the one being replaced, not its new copy). A
  // simulated machine overrides this to make writes fail.
  virtual int write_bytes(const std::string& path, int descriptor, std::string_view bytes,
                          long long offset, std::size_t& written);

 private:
  enum class Kind { text_read, text_write, text_replace, text_append, records };
  struct OpenFile {
    Kind kind = Kind::text_read;
    int descriptor = -1;
    std::FILE* reader = nullptr;  // text files open for reading
    int record_length = 0;        // record files
    std::string path;             // the host path
    std::string replacement;      // text_replace: the new file written until close()
    bool failed = false;          // an input/output failure was already reported
  };
  OpenFile& get(FileHandle file);
  FileHandle add(OpenFile file);
  FileHandle open(std::string_view dos_path, Kind kind, int record_length = 0,
                  RecordLock lock = RecordLock::exclusive,
                  MissingRecords missing = MissingRecords::create);
  // Each system's own: opens file.path as file.kind asks, setting file.descriptor (and for
  // a file being replaced, file.replacement, or the kind text_write where the file is
  // written in place).
  void open_on_disk(OpenFile& file, RecordLock lock, MissingRecords missing);
  void write_text(OpenFile& file, const std::string& bytes);
  // Closes without reporting, and drops a replacement that close() did not reach.
  static void abandon(OpenFile& file);

  std::string base_;
  std::chrono::milliseconds lock_wait_ = default_lock_wait;
  std::map<FileHandle, OpenFile> open_;
  FileHandle next_ = 1;
};

// The door's error number for an errno value of a failed file or device operation.
int error_number_for_errno(int errno_value);

}  // namespace korvane
