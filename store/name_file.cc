// The names file's records and the rules that tell players apart by their whole names.
#include "store/name_file.h"

#include "core/text.h"
#include "store/record.h"

namespace korvane {

namespace {

constexpr RecordField stored_name_field{0, stored_name_length};
constexpr RecordField whole_name_field{stored_name_length, whole_name_length};
constexpr RecordField line_end_field{stored_name_length + whole_name_length, 2};

// Whole names compare as names do, letter case aside, and as far as an entry holds them.
std::string compared_whole_name(const std::string& name) {
  return upper_case(trim(left(name, whole_name_length)));
}

bool same_name(const std::string& a, const std::string& b) {
  return compared_whole_name(a) == compared_whole_name(b);
}

// Whether a record other than one the caller owns is stored under the name.
bool held_by_another(const NamedRecords& records, const std::string& name,
                     const std::string& whole_name) {
  for (std::size_t i = 0; i < records.stored_names.size(); ++i) {
    if (records.stored_names[i] != name) continue;
    const std::string owner = records.owner_of(static_cast<int>(i + 1));
    if (owner.empty() || !same_name(owner, whole_name)) return true;
  }
  return false;
}

}  // namespace

NameEntry name_entry_of(std::string_view record) {
  return {printable_text(upper_case(trim(field_text(record, stored_name_field)))),
          printable_text(trim(field_text(record, whole_name_field)))};
}

std::string name_record(const NameEntry& entry) {
  std::string record(name_record_length, ' ');
  put_left(record, stored_name_field, entry.stored_name);
  put_left(record, whole_name_field, entry.whole_name);
  put_left(record, line_end_field, "\r\n");
  return record;
}

std::string NamedRecords::owner_of(int record_number) const {
  const auto at = static_cast<std::size_t>(record_number - 1);
  if (record_number < 1 || at >= entries.size() || at >= stored_names.size()) return "";
  if (entries[at].stored_name != stored_names[at]) return "";
  return entries[at].whole_name;
}

FoundPlayer find_owner(const NamedRecords& records, const std::string& whole_name,
                       const std::string& cut_name) {
  FoundPlayer unowned;
  for (int n = static_cast<int>(records.stored_names.size()); n >= 1; --n) {
    const std::string owner = records.owner_of(n);
    const std::string& stored = records.stored_names[static_cast<std::size_t>(n - 1)];
    if (!owner.empty() && same_name(owner, whole_name)) return {n, stored, false};
    if (owner.empty() && unowned.record_number == 0 && stored == cut_name)
      unowned = {n, stored, true};
  }
  return unowned;
}

std::string name_for_new_player(const NamedRecords& records, const std::string& whole_name,
                                const std::string& cut_name) {
  if (!held_by_another(records, cut_name, whole_name)) return cut_name;
  // The player file holds at most 999 records, so one of the first thousand is free.
  for (int number = 2;; ++number) {
    const std::string mark = "~" + std::to_string(number);
    const std::string name =
        trim(left(cut_name, stored_name_length - mark.size())) + mark;
    if (!held_by_another(records, name, whole_name)) return name;
  }
}

}  // namespace korvane
