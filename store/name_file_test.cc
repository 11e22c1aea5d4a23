// The names file's records and the rules that tell callers with names cut alike apart.
#include "store/name_file.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// jones and joney differ only in their 21st character. Cut to 20 and upper-cased, both give cut,
// which is the clash these tests tell apart.
const std::string jones = "ABC_Bartholomew_Jones";
const std::string joney = "ABC_Bartholomew_Joney";
const std::string cut = "ABC_BARTHOLOMEW_JONE";

TEST(NameFile, RecordsHoldTheStoredAndTheWholeNameAndReadBackCleaned) {
  const std::string record = name_record({cut, jones});
  ASSERT_EQ(record.size(), static_cast<std::size_t>(name_record_length));
  // The record is 20 bytes of stored name, then the whole name padded to 78, then CR LF: 100
  // bytes.
  EXPECT_EQ(record, std::string(cut) + jones + std::string(78 - jones.size(), ' ') + "\r\n");
  const NameEntry entry = name_entry_of(record);
  EXPECT_EQ(entry.stored_name, cut);
  EXPECT_EQ(entry.whole_name, jones);

  // The first 20 bytes are "  eve", ESC "[2J" and blanks. They read back trimmed and upper-cased,
  // with ESC as '_'. In the whole name, BEL and DEL each become '_'.
  const NameEntry dirty = name_entry_of("  eve\x1b[2J" + std::string(11, ' ') + " Eve\a\x7f  ");
  EXPECT_EQ(dirty.stored_name, "EVE_[2J");
  EXPECT_EQ(dirty.whole_name, "Eve__");
  EXPECT_EQ(name_entry_of("").whole_name, "");
}

TEST(NameFile, AnEntryBelongsToItsRecordOnlyWhenItNamesTheStoredName) {
  // Record 1's entry names its stored name, so it is owned. Record 2's entry names another name,
  // so nobody owns it. Record 3 lies past the two entries.
  NamedRecords records{{cut, cut, "BOB"}, {{cut, jones}, {"SOMEONE ELSE", joney}}};
  EXPECT_EQ(records.owner_of(1), jones);
  EXPECT_EQ(records.owner_of(2), "");  // left behind by a door killed between its writes
  EXPECT_EQ(records.owner_of(3), "");  // past the names file: from before it
  EXPECT_EQ(records.owner_of(0), "");
  EXPECT_EQ(records.owner_of(4), "");
}

TEST(NameFile, TheCallerFindsTheOwnRecordOrClaimsOneNobodyOwns) {
  struct Case {
    const char* what;
    NamedRecords records;
    std::string whole;
    int record;
    std::string stored;
    bool claim;
  } cases[] = {
      {"owner returns", {{cut, "ABC_BARTHOLOMEW_JO~2"}, {{cut, jones}, {"ABC_BARTHOLOMEW_JO~2", joney}}},
       joney, 2, "ABC_BARTHOLOMEW_JO~2", false},
      {"owner in another letter case", {{cut}, {{cut, jones}}}, "abc_bartholomew_JONES", 1, cut, false},
      {"another owns the cut name", {{cut}, {{cut, jones}}}, joney, 0, "", false},
      {"from before the names file: the first comer claims it", {{cut}, {}}, joney, 1, cut, true},
      {"the highest unowned", {{cut, "BOB", cut}, {{cut, ""}}}, jones, 3, cut, true},
      {"owned beats unowned", {{cut, cut}, {{"", ""}, {cut, jones}}}, jones, 2, cut, false},
      {"nobody of that name", {{"BOB"}, {}}, jones, 0, "", false},
      {"a name longer than an entry holds", {{"LONG"}, {{"LONG", std::string(78, 'x')}}},
       std::string(100, 'x'), 1, "LONG", false},
  };
  // find_owner returns an owned match at once but only remembers the highest unowned one, so an
  // owned record wins wherever it lies. Whole names compare on their first 78 characters, so 100
  // x's match 78.
  for (const Case& c : cases) {
    const FoundPlayer found = find_owner(c.records, c.whole, cut);
    EXPECT_EQ(found.record_number, c.record) << c.what;
    EXPECT_EQ(found.stored_name, c.stored) << c.what;
    EXPECT_EQ(found.claim, c.claim) << c.what;
  }
}

TEST(NameFile, ANewPlayerGetsTheCutNameOrTheFirstDistinctOneFree) {
  struct Case {
    const char* what;
    NamedRecords records;
    std::string cut_name;
    std::string name;
    std::string whole = "ABC_Bartholomew_Jonesy";
  } cases[] = {
      {"nobody holds it", {{"BOB"}, {{"BOB", "Bob"}}}, cut, cut},
      {"held by another", {{cut}, {{cut, jones}}}, cut, "ABC_BARTHOLOMEW_JO~2"},
      {"held by a record nobody owns", {{cut}, {}}, cut, "ABC_BARTHOLOMEW_JO~2"},
      {"the first distinct name is held too", {{cut, "ABC_BARTHOLOMEW_JO~2"}, {{cut, jones}}},
       cut, "ABC_BARTHOLOMEW_JO~3"},
      {"the caller's own", {{"BOB"}, {{"BOB", "Bob"}}}, "BOB", "BOB", "BOB"},
      {"a short name held by a record nobody owns", {{"BOB"}, {}}, "BOB", "BOB~2"},
      {"a distinct name that is itself a caller's cut name",
       {{"ABC_BARTHOLOMEW_JO~2"}, {{"ABC_BARTHOLOMEW_JO~2", joney}}}, "ABC_BARTHOLOMEW_JO~2",
       "ABC_BARTHOLOMEW_JO~3"},
  };
  // A record nobody owns counts as held, so "BOB" becomes "BOB~2". Letter case aside, "BOB" is
  // Bob's own name, so it stays free for him.
  for (const Case& c : cases)
    EXPECT_EQ(name_for_new_player(c.records, c.whole, c.cut_name), c.name)
        << c.what;

  // Past nine the mark takes a character more, and the name stays within 20.
  NamedRecords crowded{{cut}, {{cut, jones}}};
  // Builds records "~2" to "~10". From "~10" on the mark takes three characters, so cut is cut to
  // 17 ("ABC_BARTHOLOMEW_J~10"), and the first free name is "~11".
  for (int n = 2; n <= 10; ++n) {
    const std::string mark = "~" + std::to_string(n);
    crowded.stored_names.push_back(cut.substr(0, 20 - mark.size()) + mark);
  }
  EXPECT_EQ(name_for_new_player(crowded, "X", cut), "ABC_BARTHOLOMEW_J~11");
}

}  // namespace
}  // namespace korvane
