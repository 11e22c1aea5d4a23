// The score file: one 36-byte record per score entry; record 1 also carries the count.
#include "store/score_file.h"

#include <algorithm>

#include "core/text.h"
#include "store/record.h"
#include "store/record_file.h"

namespace korvane {

namespace {

constexpr int record_length = score_record_length;
constexpr RecordField count_field = record_count_field;
constexpr RecordField name_field{3, 20};
constexpr RecordField score_field{23, 13};

// The count field has three digits.
constexpr int most_records = 999;
// The score field has thirteen digits.
constexpr double highest_score = 9999999999999.0;

double value_of(const std::string& record, RecordField field) {
  return numeric_value(field_text(record, field));
}

void put_score(std::string& record, double score) {
  put_right(record, score_field, stored_number_text(std::min(score, highest_score)));
}

RecordFile score_file(Files& files, RecordLock lock,
                      MissingRecords missing = MissingRecords::create) {
  return RecordFile(files, score_file_name, record_length, lock, missing);
}

// Whether a name field, upper-cased and without its leading spaces, is the wanted name;
// names compare as they are shown, control bytes as '_'.
bool names_player(const std::string& name_field, const std::string& wanted) {
  return printable_text(trim_left(upper_case(name_field))) == wanted;
}

}  // namespace

int find_score_record(Files& files, const VisitFacts& facts) {
  return score_record_of(read_all_scores(files), facts.player_name);
}

// The new record is written before record 1's count, so a door killed between the two
// leaves a count that never exceeds the records present; when a write fails, both are
// undone.
void append_score_record(Files& files, const VisitFacts& facts, GameState& game) {
  RecordFile file = score_file(files, RecordLock::exclusive);
  file.read(1);
  int new_count = static_cast<int>(value_of(file.buffer(), count_field)) + 1;
  // A 1000th record cannot be counted in three digits: refuse before anything is
  // written, so the file stays as it was.
  if (new_count > most_records) throw DoorError(error_number::disk_full, "score file full");
  std::string first_record = file.buffer();
  file.all_or_nothing([&] {
    put_right(file.buffer(), count_field, stored_number_text(new_count));
    put_right(file.buffer(), name_field, upper_case(facts.player_name));
    put_right(file.buffer(), score_field, "0");
    file.write(new_count);
    if (new_count != 1) {
      file.buffer() = first_record;
      put_right(file.buffer(), count_field, stored_number_text(new_count));
      file.write(1);
    }
  });
  file.close();
  game.score_record = new_count;
}

void read_score(Files& files, GameState& game) {
  RecordFile file = score_file(files, RecordLock::shared);
  file.read(game.score_record);
  game.score = value_of(file.buffer(), score_field);
  file.close();
}

void save_score(Files& files, const GameState& game) {
  RecordFile file = score_file(files, RecordLock::exclusive);
  file.read(game.score_record);
  put_score(file.buffer(), game.score);
  file.write(game.score_record);
  file.close();
}

// A match in record 1 does not end the search (a later match replaces it); a match in
// any later record does. Names compare as they are shown, control bytes as '_', on both
// sides: the wanted name may come from a stored name field.
int score_record_of(const std::vector<ScoreEntry>& records, const std::string& player_name) {
  const std::string wanted = printable_text(upper_case(player_name));
  int found = 0;
  for (std::size_t i = 0; i < records.size() && found < 2; ++i)
    if (names_player(records[i].name_field, wanted)) found = static_cast<int>(i + 1);
  return found;
}

std::vector<ScoreEntry> read_all_scores(Files& files, MissingRecords missing) {
  if (missing == MissingRecords::refuse && !files.status(score_file_name).exists) return {};
  RecordFile file = score_file(files, RecordLock::shared, missing);
  std::vector<ScoreEntry> entries;
  for (int n = 1;; ++n) {
    file.read(n);
    if (file.past_end()) break;
    entries.push_back({field_text(file.buffer(), name_field), value_of(file.buffer(), score_field)});
  }
  file.close();
  return entries;
}

}  // namespace korvane
