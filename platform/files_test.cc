// Files on a real directory tree in a scratch folder: name resolution, text lines, records and
// the error numbers of failures.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files_fixture.h"
#include "platform/sim_platform.h"

namespace korvane {
namespace {

// Skipped where the file system matches letter case itself, because Data.txt and data.txt would
// then be one file and the last two cases could not tell an exact match from the first in sorted
// order.
TEST_F(FilesTest, ResolvesDosNamesCaseInsensitively) {
  if (!letter_case_counts()) GTEST_SKIP() << "the file system matches letter case itself";
  // Two names that differ only in case force a choice. An exact spelling wins, or else the first
  // in sorted order. 'D' (68) sorts before 'd' (100), so DATA.TXT reaches Data.txt.
  put("bbs/Node1/Data.txt", "");
  put("bbs/Node1/data.txt", "");
  Files files(root.string());
  std::string absolute;  // the tree's own directory as the configuration would hold it
  // Upper-cases ASCII letters by subtracting 32 ('a', 97, becomes 'A', 65). The tree's own
  // absolute path then reaches the resolver in a spelling that no directory on disk has, so it
  // must be found by a case-insensitive lookup.
  for (char c : root.string()) absolute += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  struct Case {
    std::string dos_path;
    std::string expected;  // relative to the tree
  } cases[] = {
      {"BBS\\NODE1\\DOOR.SYS", "bbs/Node1/door.sys"},
      {"bbs/node1/door.sys", "bbs/Node1/door.sys"},
      {absolute + "\\BBS\\NODE1\\DOOR.SYS", "bbs/Node1/door.sys"},
      {"X:" + absolute + "\\BBS\\NODE1\\DOOR.SYS", "bbs/Node1/door.sys"},
      {"c:BBS/NODE1\\DOOR.SYS", "bbs/Node1/door.sys"},
      {"BBS\\\\.\\NODE1\\..\\NODE1\\DOOR.SYS", "bbs/Node1/door.sys"},
      {"BBS\\NODE1\\NEW.DAT", "bbs/Node1/NEW.DAT"},
      {"BBS\\NEWDIR\\NEW.DAT", "bbs/NEWDIR/NEW.DAT"},
      {"BBS\\NODE1\\data.txt", "bbs/Node1/data.txt"},  // exact match wins
      {"BBS\\NODE1\\DATA.TXT", "bbs/Node1/Data.txt"},  // else first in sorted order
  };
  for (const Case& c : cases) {
    std::string resolved = files.resolve(c.dos_path);
    // weakly_canonical on both sides removes '.', '..' and separator differences, so the test
    // compares the place reached rather than the spelling returned.
    EXPECT_EQ(fs::weakly_canonical(resolved), fs::weakly_canonical(root / c.expected))
        << c.dos_path << " resolved to " << resolved;
    // Names containing NEW do not exist yet. The resolver still yields a path, with the unknown
    // parts kept as given (NEW.DAT, NEWDIR), so existence is checked only for the other cases.
    if (c.expected.find("NEW") == std::string::npos) {
      EXPECT_TRUE(fs::exists(resolved)) << resolved;
    }
  }
}

TEST_F(FilesTest, RelativeNamesWithTheDefaultBaseStayRelative) {
  // With no base given, a relative name comes back unchanged instead of being joined to a
  // directory, and "." stays ".".
  Files files;
  EXPECT_EQ(files.resolve("KORVANE.PLR"), "KORVANE.PLR");
  EXPECT_EQ(files.resolve("."), ".");
}

TEST_F(FilesTest, NewFilesAreCreatedWithTheNameAsGiven) {
  Files files(root.string());
  // Open-and-close creates an empty file. BBS\NODE1 maps onto the existing bbs/Node1, while the
  // new leaf keeps the spelling BULLET.TXT.
  files.close(files.open_text_write("BBS\\NODE1\\BULLET.TXT"));
  // With a drive letter: on Linux the drive is dropped and the path taken from the root.
  const std::string with_drive =
      root.has_root_name() ? root.string() : "C:\\" + root.string().substr(1);
  files.close(files.open_records(with_drive + "\\KORVANE.SCR", 36));
  EXPECT_TRUE(fs::exists(root / "bbs/Node1/BULLET.TXT"));
  EXPECT_TRUE(fs::exists(root / "KORVANE.SCR"));
  // Opening a record file creates it but writes no record, so its size is 0.
  EXPECT_EQ(fs::file_size(root / "KORVANE.SCR"), 0u);
}

TEST_F(FilesTest, OpenFailuresCarryTheirErrorNumbers) {
  Files files(root.string());
  struct Case {
    const char* what;
    std::function<void()> open;
    int expected;
  } cases[] = {
      {"missing file", [&] { files.open_text_read("BBS\\NODE1\\NONE.SYS"); }, 53},
      {"missing directory", [&] { files.open_text_read("BBS\\NODE9\\DOOR.SYS"); }, 76},
      {"write in missing directory", [&] { files.open_text_write("NODE9\\A.TXT"); }, 76},
      {"append in missing directory", [&] { files.open_text_append("NODE9\\A.TXT"); }, 76},
      {"records in missing directory", [&] { files.open_records("NODE9\\A.DAT", 5); }, 76},
      {"file used as directory", [&] { files.open_text_read("BBS\\NODE1\\DOOR.SYS\\X"); }, 76},
      {"directory read as file", [&] { files.open_text_read("BBS\\NODE1"); }, 75},
      {"directory written as file", [&] { files.open_text_write("BBS"); }, 75},
      {"directory as record file", [&] { files.open_records("BBS", 5); }, 75},
      {"empty name", [&] { files.open_text_read(""); }, 64},
      {"record length 0", [&] { files.open_records("A.DAT", 0); }, 59},
  };
  // error_of runs each opener and gives the number it threw. Each case's label names the failure
  // that its number stands for in this table.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.open), c.expected) << c.what;
  // Every failing open throws without leaving a handle, so after all eleven cases none is counted.
  EXPECT_EQ(files.open_count(), 0);
  // Record length 0 is refused before anything is made, so no A.DAT appears at the root.
  EXPECT_FALSE(fs::exists(root / "A.DAT"));
}

TEST_F(FilesTest, ReadsLinesEndedByCrLfOrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"one\r\nlast without end", {"one", "last without end"}},
      {"\r\n\r\nx\n", {"", "", "x"}},
      {"part one\rpart two\r\n", {"part one\rpart two"}},  // a bare CR stays in the line
      {"last\r\n\x1A", {"last"}},                          // Ctrl-Z ends a DOS text file
      {"", {}},
  };
  Files files(root.string());
  for (const Case& c : cases) {
    // The same T.TXT is rewritten for each case before it is opened again.
    put("T.TXT", c.bytes);
    FileHandle file = files.open_text_read("T.TXT");
    std::vector<std::string> lines;
    // at_end decides when to stop. The guard of ten reads ends the loop if at_end never turns
    // true, so a wrong at_end shows up as wrong lines instead of a hang.
    for (int guard = 0; !files.at_end(file) && guard < 10; ++guard)
      lines.push_back(files.read_line(file));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
    // Reading past the end throws 62 for every input, including the empty file that gave no line
    // at all.
    EXPECT_EQ(error_of([&] { files.read_line(file); }), 62) << testing::PrintToString(c.bytes);
    files.close(file);
  }
}

TEST_F(FilesTest, WriteReplacesAndAppendKeepsEarlierLines) {
  Files files(root.string());
  put("OUT.TXT", "old contents that are longer\r\n");
  // The lower-case out.txt finds the existing OUT.TXT. Opening it for writing drops all of the
  // longer old contents instead of overwriting only the start.
  FileHandle out = files.open_text_write("out.txt");
  files.write_line(out, "first");
  // An empty line still gets its CR LF, which gives first\r\n\r\n.
  files.write_line(out, "");
  files.close(out);
  EXPECT_EQ(contents("OUT.TXT"), "first\r\n\r\n");

  // Each pass opens, writes and closes, so the second open for append must keep the line of the
  // first pass.
  for (const char* line : {"one", "two"}) {
    FileHandle log = files.open_text_append("REPORT.ERR");  // created on the first pass
    files.write_line(log, line);
    files.close(log);
  }
  EXPECT_EQ(contents("REPORT.ERR"), "one\r\ntwo\r\n");
}

// A line appended under the lock: after what is there, whole, or not at all.
TEST_F(FilesTest, AppendLineAddsAWholeLineUnderTheLock) {
  Files files(root.string());
  files.append_line("korvane.log", "first");           // created with the name as given
  files.append_line("KORVANE.LOG", "second\tfield");  // and found in any letter case
  EXPECT_EQ(contents("korvane.log"), "first\r\nsecond\tfield\r\n");
  // Only where letter case counts can the absence of KORVANE.LOG show that the second append
  // reused korvane.log.
  if (letter_case_counts()) {
    EXPECT_FALSE(fs::exists(root / "KORVANE.LOG"));
  }
  // append_line opens and closes inside the call, so no handle stays open.
  EXPECT_EQ(files.open_count(), 0);

  // A second Files on the same tree stands for another node holding the file.
  Files holder(root.string());
  // A 100 ms bound keeps the blocked append short. It ends with 75 once the bound has passed.
  files.set_lock_wait(std::chrono::milliseconds(100));
  // Even a shared record lock keeps the append out.
  const FileHandle held = holder.open_records("korvane.log", 1, RecordLock::shared);
  EXPECT_EQ(error_of([&] { files.append_line("KORVANE.LOG", "third"); }), 75);
  holder.close(held);
  // The refused append left no bytes behind.
  EXPECT_EQ(contents("korvane.log"), "first\r\nsecond\tfield\r\n");

  fs::create_directory(root / "FOLDER.LOG");
  // A folder named like a log gets the same 75 as the directory-as-file opens, and a missing path
  // gets 76 like the open failures above.
  EXPECT_EQ(error_of([&] { files.append_line("FOLDER.LOG", "line"); }), 75);
  EXPECT_EQ(error_of([&] { files.append_line("NO\\SUCH\\X.LOG", "line"); }), 76);
  EXPECT_EQ(files.open_count(), 0);
}

TEST_F(FilesTest, RecordsReadBlankPastTheEndAndGrowWhenWritten) {
  Files files(root.string());
  FileHandle file = files.open_records("REC.DAT", 5);
  std::string buffer = "xxxxx";
  // Record 1 of an empty file lies past the end. read_record returns false and overwrites xxxxx
  // with five blanks.
  EXPECT_FALSE(files.read_record(file, 1, buffer));
  EXPECT_EQ(buffer, "     ");

  files.write_record(file, 3, "CCCCC");  // records 1 and 2 come into being as blanks
  // Record n starts at byte (n-1)*5, so record 3 goes at offset 10, after ten blanks.
  EXPECT_EQ(contents("REC.DAT"), std::string(10, ' ') + "CCCCC");
  EXPECT_TRUE(files.read_record(file, 2, buffer));
  EXPECT_EQ(buffer, "     ");
  files.write_record(file, 1, "AAAAA");
  EXPECT_TRUE(files.read_record(file, 3, buffer));
  EXPECT_EQ(buffer, "CCCCC");
  files.write_record(file, 2, "BBBBB");
  EXPECT_TRUE(files.read_record(file, 1, buffer));
  EXPECT_EQ(buffer, "AAAAA");
  // Three records make 15 bytes. Record 4 would start at byte 15, so it reads as blank and returns
  // false.
  EXPECT_FALSE(files.read_record(file, 4, buffer));
  EXPECT_EQ(buffer, "     ");
  files.write_record(file, 4, "DDDDD");
  files.close(file);
  EXPECT_EQ(contents("REC.DAT"), "AAAAABBBBBCCCCCDDDDD");
}

TEST_F(FilesTest, PartialLastRecordReadsBlank) {
  // Seven bytes: one whole record of five, and two bytes of a second.
  put("REC.DAT", "AAAAABB");
  Files files(root.string());
  FileHandle file = files.open_records("REC.DAT", 5);
  std::string buffer;
  EXPECT_TRUE(files.read_record(file, 1, buffer));
  EXPECT_EQ(buffer, "AAAAA");
  // Record 2 covers bytes 5 to 9, but only bytes 5 and 6 exist, so it counts as absent and reads
  // blank.
  EXPECT_FALSE(files.read_record(file, 2, buffer));
  EXPECT_EQ(buffer, "     ");
  // Writing it fills bytes 5 to 9 over the partial BB, leaving exactly 10 bytes.
  files.write_record(file, 2, "BBBBB");
  EXPECT_TRUE(files.read_record(file, 2, buffer));
  EXPECT_EQ(buffer, "BBBBB");
  files.close(file);
  EXPECT_EQ(contents("REC.DAT"), "AAAAABBBBB");
}

TEST_F(FilesTest, RecordMisuseIsADoorLogicFault) {
  Files files(root.string());
  FileHandle records = files.open_records("REC.DAT", 5);
  FileHandle text = files.open_text_write("T.TXT");
  std::string buffer;
  struct Case {
    const char* what;
    std::function<void()> call;
    int expected;
  } cases[] = {
      {"short buffer", [&] { files.write_record(records, 1, "AAAA"); }, 59},
      {"long buffer", [&] { files.write_record(records, 1, "AAAAAA"); }, 59},
      {"record 0 read", [&] { files.read_record(records, 0, buffer); }, 63},
      {"record -1 written", [&] { files.write_record(records, -1, "AAAAA"); }, 63},
      // Where long has 32 bits every record number's place fits in a file.
      {"huge record number", [&] { files.read_record(records, LONG_MAX, buffer); },
       sizeof(long) > 4 ? 63 : 0},
      {"text line into records", [&] { files.write_line(records, "x"); }, 54},
      {"record into text file", [&] { files.write_record(text, 1, "AAAAA"); }, 54},
      {"line read from file for writing", [&] { files.read_line(text); }, 54},
  };
  // With a 64-bit long, LONG_MAX records of 5 bytes place the byte offset beyond long's range, and
  // the read is refused. With a 32-bit long the read returns normally, so error_of gives 0.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.expected) << c.what;
  // No case wrote anything, so the record file is still empty after close_all.
  files.close_all();
  EXPECT_EQ(contents("REC.DAT"), "");
}

TEST_F(FilesTest, CloseAndCloseAll) {
  Files files(root.string());
  FileHandle text = files.open_text_write("T.TXT");
  files.write_line(text, "kept");
  FileHandle records = files.open_records("REC.DAT", 3);
  files.write_record(records, 1, "abc");
  FileHandle input = files.open_text_read("BBS\\NODE1\\DOOR.SYS");
  EXPECT_EQ(files.open_count(), 3);
  files.close(input);
  // A closed handle is stale: closing it again, or reading through it, throws 52.
  EXPECT_EQ(error_of([&] { files.close(input); }), 52);
  EXPECT_EQ(error_of([&] { files.read_line(input); }), 52);
  EXPECT_EQ(files.open_count(), 2);
  files.close_all();
  EXPECT_EQ(files.open_count(), 0);
  // A text file being written and never closed was abandoned: it does not appear.
  EXPECT_FALSE(fs::exists(root / "T.TXT"));
  // Unlike the abandoned text file, the record file keeps what was written to it before close_all.
  EXPECT_EQ(contents("REC.DAT"), "abc");
  // close_all leaves the text handle as stale as an explicit close would.
  EXPECT_EQ(error_of([&] { files.write_line(text, "late"); }), 52);
}

// Writes that fail part way, as on a full or failing disk: the file is left as it was
// before the write, and takes the next write as usual.
TEST_F(FilesTest, FailedRecordWriteLeavesTheFileAsItWas) {
  const std::string two_records = "AAAAABBBBB";
  struct Case {
    const char* what;
    std::string before;
    long record;
    int failing_write;
    std::size_t bytes_taken;
    int errno_value;
    int error;
  } cases[] = {
      {"append on a full disk", two_records, 3, 1, 2, ENOSPC, 61},
      {"rewrite on a failing disk", two_records, 1, 1, 3, EIO, 57},
      {"rewrite of the last record", two_records, 2, 1, 4, ENOSPC, 61},
      {"write past the end, after the blanks", two_records, 5, 2, 1, ENOSPC, 61},
      {"partial last record", "AAAAABB", 2, 1, 4, ENOSPC, 61},
      {"first record of an empty file", "", 1, 1, 4, EFBIG, 61},
  };
  // In the record-5 case the file must grow through blank records 3 and 4 before record 5, and the
  // second write fails. Even so, the file must end as the 10 bytes it had.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("REC.DAT", c.before);
    // SimPlatform over the same tree lets the test make chosen writes fail. Its files() takes the
    // place of a plain Files.
    SimPlatform sim(root.string());
    Files& files = sim.files();
    FileHandle file = files.open_records("REC.DAT", 5);
    // The arguments are the file, which write fails, how many bytes that write takes before
    // failing, and the errno it reports.
    sim.fail_write("rec.dat", c.failing_write, c.bytes_taken, c.errno_value);
    // The errno decides the number: ENOSPC and EFBIG give 61, and EIO gives 57.
    EXPECT_EQ(error_of([&] { files.write_record(file, c.record, "XXXXX"); }), c.error);
    // Any growth and partial bytes from the failed write are undone.
    EXPECT_EQ(contents("REC.DAT"), c.before);
    // With the failure spent, the same handle must accept the same record.
    files.write_record(file, c.record, "YYYYY");
    std::string buffer;
    EXPECT_TRUE(files.read_record(file, c.record, buffer));
    EXPECT_EQ(buffer, "YYYYY");
    EXPECT_EQ(error_of([&] { files.close(file); }), 0);  // reported once, at the write
  }
}

TEST_F(FilesTest, RecordFileIsCutBackToALengthItHad) {
  put("REC.DAT", "AAAAABBBBB");
  Files files(root.string());
  FileHandle file = files.open_records("REC.DAT", 5);
  // Two 5-byte records give 10 bytes.
  EXPECT_EQ(files.length(file), 10);
  files.write_record(file, 4, "DDDDD");
  // Record 4 adds a blank record 3 and itself, giving 20 bytes.
  EXPECT_EQ(files.length(file), 20);
  // Cutting back to 10, a length the file had, removes both added records.
  files.cut_back(file, 10);
  EXPECT_EQ(files.length(file), 10);
  files.close(file);
  EXPECT_EQ(contents("REC.DAT"), "AAAAABBBBB");
}

// An appended line that fails is cut back off; a file being replaced keeps its old
// contents until the new one is whole and closed, and nothing else is left beside it.
TEST_F(FilesTest, TextLinesAreWholeOrAbsent) {
  SimPlatform sim(root.string());
  Files& files = sim.files();
  put("REPORT.ERR", "earlier\r\n");
  FileHandle log = files.open_text_append("REPORT.ERR");
  // The write takes 5 bytes of the line, then reports ENOSPC, and those 5 bytes must come off
  // again.
  sim.fail_write("REPORT.ERR", 1, 5, ENOSPC);
  EXPECT_EQ(error_of([&] { files.write_line(log, "an incident line"); }), 61);
  EXPECT_EQ(contents("REPORT.ERR"), "earlier\r\n");
  // The handle stays usable after the failed line.
  files.write_line(log, "later");
  files.close(log);
  EXPECT_EQ(contents("REPORT.ERR"), "earlier\r\nlater\r\n");

  put("BULLET.TXT", "old bulletin\r\n");
  // An unusual mask, so the test can later check that the replacement copies it.
  fs::permissions(root / "BULLET.TXT", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read);
  // Counts the entries in the root, to show that replacing a file leaves no other file beside it.
  const auto entries = [&] { return std::distance(fs::directory_iterator(root), {}); };
  const auto count_before = entries();
  // A failure part way, and an exit before the close: the old bulletin stays.
  FileHandle bulletin = files.open_text_write("BULLET.TXT");
  files.write_line(bulletin, "line 1");
  sim.fail_write("BULLET.TXT", 1, 3, ENOSPC);
  EXPECT_EQ(error_of([&] { files.write_line(bulletin, "line 2"); }), 61);
  // The first line was written, yet the file still holds the old bulletin while the replacement is
  // unfinished.
  EXPECT_EQ(contents("BULLET.TXT"), "old bulletin\r\n");
  EXPECT_EQ(error_of([&] { files.close(bulletin); }), 0);
  EXPECT_EQ(contents("BULLET.TXT"), "old bulletin\r\n");
  // The second attempt is abandoned by close_all instead of failing.
  bulletin = files.open_text_write("BULLET.TXT");
  files.write_line(bulletin, "line 1");
  files.close_all();
  EXPECT_EQ(contents("BULLET.TXT"), "old bulletin\r\n");
  EXPECT_EQ(entries(), count_before);

  // Written whole and closed: the new bulletin, with the old one's permissions, through
  // a link that stays a link (where the system lets the test make one).
  std::error_code no_links;
  // The error_code overload reports a refused link instead of throwing, so the test can skip.
  fs::create_symlink(root / "BULLET.TXT", root / "LINK.TXT", no_links);
  if (no_links) GTEST_SKIP() << "no symbolic link could be made: " << no_links.message();
  bulletin = files.open_text_write("LINK.TXT");
  files.write_line(bulletin, "new bulletin");
  // Until the close, the link's target still holds the old text.
  EXPECT_EQ(contents("BULLET.TXT"), "old bulletin\r\n");
  files.close(bulletin);
  EXPECT_EQ(contents("BULLET.TXT"), "new bulletin\r\n");
  // The target is replaced and the link is kept, not overwritten by a plain file.
  EXPECT_TRUE(fs::is_symlink(root / "LINK.TXT"));
  EXPECT_EQ(fs::status(root / "BULLET.TXT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The only new entry is LINK.TXT itself.
  EXPECT_EQ(entries(), count_before + 1);
}

// What the sysop's tools need: a look at a name, folders, moves that never replace a
// file, and record files opened only when they exist.
TEST_F(FilesTest, StatusFoldersMovesAndRecordFilesThatAreNotCreated) {
  Files files(root.string());
  put("bbs/GAME.PLR", "0123456789");
  // Mixed-case names are resolved for status just as they are for opens.
  const FileStatus file = files.status("BBS\\game.plr");
  EXPECT_TRUE(file.exists && !file.directory && file.readable && file.writable);
  EXPECT_EQ(file.size, 10);
  EXPECT_TRUE(files.status("bbs").directory);
  EXPECT_FALSE(files.status("bbs\\MISSING.PLR").exists);

  files.make_directory("bbs\\SEASON");
  // Making a directory that exists throws 58.
  EXPECT_EQ(error_of([&] { files.make_directory("bbs\\SEASON"); }), 58);
  files.move("bbs\\game.plr", "bbs\\SEASON\\GAME.PLR");
  EXPECT_EQ(contents("bbs/SEASON/GAME.PLR"), "0123456789");
  EXPECT_FALSE(fs::exists(root / "bbs" / "GAME.PLR"));

  // A move never replaces a file; a missing file is not moved.
  put("bbs/OTHER.PLR", "other");
  // The target exists, so the move throws 58 and neither file changes.
  EXPECT_EQ(error_of([&] { files.move("bbs\\OTHER.PLR", "bbs\\SEASON\\GAME.PLR"); }), 58);
  EXPECT_EQ(contents("bbs/SEASON/GAME.PLR"), "0123456789");
  EXPECT_EQ(contents("bbs/OTHER.PLR"), "other");
  // A missing source throws 53 and nothing appears at the target.
  EXPECT_EQ(error_of([&] { files.move("bbs\\GONE.PLR", "bbs\\SEASON\\GONE.PLR"); }), 53);
  // Only a nonzero number is required here.
  EXPECT_NE(error_of([&] { files.remove_directory("bbs\\SEASON"); }), 0);  // not empty
  files.move("bbs\\SEASON\\GAME.PLR", "bbs\\GAME.PLR");
  files.remove_directory("bbs\\SEASON");
  EXPECT_FALSE(fs::exists(root / "bbs" / "SEASON"));

  EXPECT_EQ(error_of([&] {
              // With refuse, a missing record file throws 53 instead of being created empty.
              files.open_records("bbs\\NEW.PLR", 5, RecordLock::shared, MissingRecords::refuse);
            }),
            53);
  EXPECT_FALSE(fs::exists(root / "bbs" / "NEW.PLR"));
  // Looked at read-only: a shared look needs no write permission.
  fs::permissions(root / "bbs" / "GAME.PLR", fs::perms::owner_read);
  const FileHandle looked =
      files.open_records("bbs\\GAME.PLR", 5, RecordLock::shared, MissingRecords::refuse);
  std::string record;
  // Record 2 covers bytes 5 to 9 of 0123456789, which gives 56789.
  EXPECT_TRUE(files.read_record(looked, 2, record));
  EXPECT_EQ(record, "56789");
  files.close(looked);
}

// Two Files stand for the doors of two nodes: locks of different opens of a file keep
// each other out even inside one process.
TEST_F(FilesTest, RecordLocksShareReadersAndKeepWritersApart) {
  Files holder(root.string());
  Files other(root.string());
  other.set_lock_wait(std::chrono::milliseconds(100));
  // Opens through the second Files and closes at once. The result is 0 when the lock was granted,
  // else the thrown number.
  const auto open_and_close = [&](RecordLock lock) {
    return error_of([&] { other.close(other.open_records("REC.DAT", 5, lock)); });
  };
  struct Case {
    RecordLock held;
    RecordLock wanted;
    int error;
  } cases[] = {
      {RecordLock::shared, RecordLock::shared, 0},
      {RecordLock::shared, RecordLock::exclusive, 75},
      {RecordLock::exclusive, RecordLock::shared, 75},
      {RecordLock::exclusive, RecordLock::exclusive, 75},
  };
  for (const Case& c : cases) {
    // The lock kinds are cast to int so the trace shows them as numbers.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.held)) + " held, " +
                 std::to_string(static_cast<int>(c.wanted)) + " wanted");
    FileHandle held = holder.open_records("REC.DAT", 5, c.held);
    EXPECT_EQ(open_and_close(c.wanted), c.error);
    holder.close(held);
    EXPECT_EQ(open_and_close(c.wanted), 0);  // closing let go of the lock
  }
  EXPECT_EQ(other.open_count(), 0);
}

TEST_F(FilesTest, LockWaitEndsAtItsBoundWithError75NamingTheFile) {
  Files holder(root.string());
  Files waiter(root.string());
  const auto bound = std::chrono::milliseconds(300);
  waiter.set_lock_wait(bound);
  // The handle is not kept, so the shared lock holds until holder is destroyed at the end of the
  // test.
  holder.open_records("KORVANE.PLR", 255, RecordLock::shared);
  const auto start = std::chrono::steady_clock::now();
  try {
    waiter.open_records("KORVANE.PLR", 255, RecordLock::exclusive);
    ADD_FAILURE() << "the lock was granted";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, 75);
    EXPECT_NE(std::string(error.what()).find("KORVANE.PLR"), std::string::npos) << error.what();
  }
  // The waiter gave up only after the whole bound had passed, not at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, bound);
  // The refused open left no handle behind.
  EXPECT_EQ(waiter.open_count(), 0);
}

}  // namespace
}  // namespace korvane
