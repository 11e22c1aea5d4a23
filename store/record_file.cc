// A fixed-length record file opened for one step.
#include "store/record_file.h"

#include <algorithm>

namespace korvane {

RecordFile::RecordFile(Files& files, std::string_view name, int record_length, RecordLock lock,
                       MissingRecords missing)
    : files_(files),
      handle_(files.open_records(name, record_length, lock, missing)),
      record_length_(static_cast<std::size_t>(record_length)),
      buffer_(record_length_, ' ') {}

// Skipped once close() has run, so a file is never closed twice.
RecordFile::~RecordFile() {
  if (!open_) return;
  try {
    files_.close(handle_);
  } catch (...) {
    // Already failing: the first failure is the one the error trap reports.
  }
}

// Whatever read_record leaves in the buffer, resize makes it exactly record_length bytes,
// blank-filled when short, so a later write always writes one whole record.
void RecordFile::read(long record_number) {
  past_end_ = !files_.read_record(handle_, record_number, buffer_);
  buffer_.resize(record_length_, ' ');
}

void RecordFile::write(long record_number) {
  // Records count from 1: record 3 of length 4 starts at byte 8.
  const long long offset = static_cast<long long>(record_number - 1) * record_length_;
  const bool kept = std::any_of(overwritten_.begin(), overwritten_.end(),
                                [&](const auto& record) { return record.first == record_number; });
  // A record is saved only inside a step, only on its first write in that step, and only if it
  // existed before the step. Saving again on a second overwrite would capture the step's own
  // bytes. Records the step appended are removed by cutting the file back instead.
  if (length_before_step_ >= 0 && !kept && record_number >= 1 && offset < length_before_step_) {
    std::string before;
    files_.read_record(handle_, record_number, before);
    overwritten_.emplace_back(record_number, std::move(before));
  }
  files_.write_record(handle_, record_number, buffer_);
}

void RecordFile::undo_step() {
  // Each saved record goes back to the bytes it had before the step; then anything past the old
  // length is cut off.
  for (auto record = overwritten_.rbegin(); record != overwritten_.rend(); ++record)
    files_.write_record(handle_, record->first, record->second);
  if (files_.length(handle_) > length_before_step_) files_.cut_back(handle_, length_before_step_);
}

void RecordFile::all_or_nothing(const std::function<void()>& step) {
  length_before_step_ = files_.length(handle_);
  overwritten_.clear();
  try {
    step();
  } catch (...) {
    // A failure in the undo is swallowed so that the step's own failure is the one rethrown.
    try {
      undo_step();
    } catch (...) {
      // The first failure is the one the error trap reports.
    }
    // Reset so writes after the step no longer save old records.
    length_before_step_ = -1;
    throw;
  }
  length_before_step_ = -1;
  overwritten_.clear();
}

void RecordFile::close() {
  // Cleared first, so the destructor does not close again even if this close throws.
  open_ = false;
  files_.close(handle_);
}

}  // namespace korvane
