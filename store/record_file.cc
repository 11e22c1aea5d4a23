// A fixed-length record file opened for one step.
#include "store/record_file.h"

namespace korvane {

RecordFile::RecordFile(Files& files, std::string_view name, int record_length, RecordLock lock,
                       MissingRecords missing)
    : files_(files),
      handle_(files.open_records(name, record_length, lock, missing)),
      record_length_(static_cast<std::size_t>(record_length)),
      buffer_(record_length_, ' ') {}

RecordFile::~RecordFile() {
  if (!open_) return;
  try {
    files_.close(handle_);
  } catch (...) {
    // Already failing: the first failure is the one the error trap reports.
  }
}

void RecordFile::read(long record_number) {
  past_end_ = !files_.read_record(handle_, record_number, buffer_);
  buffer_.resize(record_length_, ' ');
}

void RecordFile::write(long record_number) { files_.write_record(handle_, record_number, buffer_); }

void RecordFile::close() {
  open_ = false;
  files_.close(handle_);
}

}  // namespace korvane
