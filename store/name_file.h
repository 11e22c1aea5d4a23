// The names file KORVANE.NAM, beside the player file: record n holds the name that player
// record n was stored under and the whole name of the caller it belongs to, as the drop
// file gave it. Names cut alike to the player file's 20 characters stay apart through
// it. The file is read and written only while the player file is locked (player file
// first), so the two always change together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

inline constexpr const char* name_file_name = "KORVANE.NAM";
// 20 characters of stored name, 78 of whole name, CR LF.
inline constexpr int name_record_length = 100;
inline constexpr std::size_t whole_name_length = 78;
inline constexpr std::size_t stored_name_length = 20;

struct NameEntry {
  std::string stored_name;  // upper case, no control byte, trimmed
  std::string whole_name;   // no control byte, trimmed; empty: nobody's
};
// Any bytes read as an entry: control bytes as '_', blanks trimmed.
NameEntry name_entry_of(std::string_view record);
std::string name_record(const NameEntry& entry);

// The player file's records 1 to the player count as names compare (upper case, no
// control byte, trimmed), and the names file's entries (as many as it holds).
struct NamedRecords {
  std::vector<std::string> stored_names;
  std::vector<NameEntry> entries;

  // Record n's whole name when its entry belongs to it (the entry names the record's
  // stored name), else empty: a record from before the names file, or one whose entry a
  // door killed between the two writes left behind.
  std::string owner_of(int record_number) const;
};

// The caller's record: the highest whose owner is the caller's whole name; else the
// highest record nobody owns whose stored name is the caller's cut name, to be claimed.
struct FoundPlayer {
  int record_number = 0;  // 0: a new player
  std::string stored_name;
  bool claim = false;
};
FoundPlayer find_owner(const NamedRecords& records, const std::string& whole_name,
                       const std::string& cut_name);

// The name a new player's fleet is stored under: the cut name, unless a record holds it
// for someone else; then the cut name with its end replaced by "~2", "~3" and so on, the
// first that no record holds.
std::string name_for_new_player(const NamedRecords& records, const std::string& whole_name,
                                const std::string& cut_name);

}  // namespace korvane
