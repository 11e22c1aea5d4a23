// One open file of fixed-length records with its single record buffer: reading record n
// fills the buffer, writing record n writes the whole buffer, so fields a step does not
// change go back exactly as they were last read. The file stays locked while it is open
// (shared for a step that only reads, exclusive for one that writes), so a step sees the
// records as doors on other nodes left them and its writes land whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace korvane {

class RecordFile {
 public:
  // Opens (creating it empty when missing, unless told not to) and locks the file through
  // the door's Files.
  RecordFile(Files& files, std::string_view name, int record_length, RecordLock lock,
             MissingRecords missing = MissingRecords::create);
  // Closes the file if close() was not reached, e.g. when a failure abandons the step.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Reads record n into the buffer. Past the end the buffer is blank and past_end() is
  // true until an existing record is read.
  void read(long record_number);
  void write(long record_number);
  bool past_end() const { return past_end_; }
  std::string& buffer() { return buffer_; }
  void close();

  // Runs a step of several writes (and whatever else it does while the file is held) whole
  // or not at all: when anything in it fails, the records it wrote are put back as they
  // were, the file is cut back to its length before the step, and the failure goes on.
  void all_or_nothing(const std::function<void()>& step);

 private:
  void undo_step();

  Files& files_;
  FileHandle handle_;
  std::size_t record_length_;
  bool open_ = true;
  bool past_end_ = false;
  std::string buffer_;
  // During all_or_nothing: the file's length before the step (else -1), and each record
  // the step overwrote, as it was.
  long long length_before_step_ = -1;
  std::vector<std::pair<long, std::string>> overwritten_;
};

}  // namespace korvane
