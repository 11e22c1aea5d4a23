// The visit log's line: field order, the separator kept out of texts, cut fields, and
// the calendar of the signal handlers' clock.
#include "platform/visit_log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Copies the bytes out, since the view points into the VisitLogText that ends with this call.
std::string line_of(const VisitLogLine& line) {
  VisitLogText text;
  format_visit_log_line(line, text);
  return std::string(text.view());
}

// The baseline that the other tests change one field of; 7 * 60 + 59 seconds are written as 7
// minutes.
VisitLogLine hung_up_visit() {
  VisitLogLine line;
  line.ended = {2026, 12, 5, 9, 4, 7};
  line.visit = {"2", "MAREN HOLT", 12, 3, 130};
  line.status = 4;
  line.words = "the caller hung up";
  line.seconds_spent = 7 * 60 + 59;
  return line;
}

TEST(VisitLogLine, FieldsInTheirOrderSeparatedByTabs) {
  EXPECT_EQ(line_of(hung_up_visit()),
            "2026-12-05 09:04:07\t2\tMAREN HOLT\t4\tthe caller hung up\t12\t3\t130\t7");
}

TEST(VisitLogLine, TextsNeverHoldTheSeparatorOrALineEnd) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"TAB\tNAME", "TAB_NAME"},
      {"CR\rLF\nEND", "CR_LF_END"},
      {"\x1b[2J\x7f", "_[2J_"},
      {"NUL" + std::string(1, '\0') + "BYTE", "NUL_BYTE"},
      {"M\x81LLER", "M\x81LLER"},  // code page 437 letters stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    VisitLogLine line = hung_up_visit();
    line.visit.name = c.name;
    // The node holds a tab too, so both text fields are checked in the same line.
    line.visit.node = "N\t1";
    EXPECT_EQ(line_of(line), "2026-12-05 09:04:07\tN_1\t" + c.shown +
                                 "\t4\tthe caller hung up\t12\t3\t130\t7");
  }
}

// Each text is 1000 bytes, far past its width of 16, 78 or 100. Each field is cut on its own, so
// the fields after it still appear.
TEST(VisitLogLine, LongTextsAreCutAndTheLineStaysWhole) {
  VisitLogLine line = hung_up_visit();
  const std::string long_text(1000, 'X');
  line.visit.node = long_text;
  line.visit.name = long_text;
  line.words = long_text;
  // This is close to the lowest long long, so the minus sign and a 20-byte number are written.
  line.visit.shots_fired = -9'000'000'000'000'000'000;
  EXPECT_EQ(line_of(line), "2026-12-05 09:04:07\t" + std::string(16, 'X') + "\t" +
                               std::string(78, 'X') + "\t4\t" + std::string(100, 'X') +
                               "\t-9000000000000000000\t3\t130\t7");
}

TEST(VisitLogLine, MinutesSpentAreWholeMinutesRoundedDown) {
  const std::pair<long, std::string> cases[] = {{0, "0"}, {59, "0"}, {60, "1"},
                                                {3599, "59"}, {-30, "0"}};
  for (const auto& [seconds, minutes] : cases) {
    VisitLogLine line = hung_up_visit();
    line.seconds_spent = seconds;
    const std::string text = line_of(line);
    // Minutes are the last field, after the last tab.
    EXPECT_EQ(text.substr(text.rfind('\t') + 1), minutes) << seconds;
  }
}

TEST(VisitLogLine, CivilTimeOfSecondsSince1970) {
  struct Case {
    long long seconds;
    CivilTime time;
  };
  // -1 takes the negative remainder path, 951782400 lands on the leap day of 2000, and the last
  // case is the day after February 28 of 2100, a century year that is not a leap year.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {1797350079, {2026, 12, 15, 15, 54, 39}},
      {4107587405, {2100, 3, 1, 12, 30, 5}},
  };
  for (const Case& c : cases) {
    const CivilTime t = civil_time_of(c.seconds);
    // Compared as vectors so that a failure shows all six fields at once, with the seconds they
    // came from.
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{c.time.year, c.time.month, c.time.day, c.time.hour,
                                c.time.minute, c.time.second}))
        << c.seconds;
  }
}

}  // namespace
}  // namespace korvane
