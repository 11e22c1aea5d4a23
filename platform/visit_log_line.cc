// The visit log's line: fixed buffer, fixed field order, no allocation and no library
// call, so the signal handlers use it as the door does.
#include "platform/visit_log_line.h"

#include <algorithm>

namespace korvane {

namespace {

// The most bytes a text field takes; the line always fits its buffer.
constexpr std::size_t node_width = 16, name_width = 78, words_width = 100;

// Appends to text from its current length, so format_visit_log_line resets that length before
// building.
struct LineBuilder {
  VisitLogText& text;

  void add_byte(char byte) {
    // Bytes past capacity are dropped, so the buffer is never overrun whatever the fields hold.
    if (text.length < VisitLogText::capacity) text.bytes[text.length++] = byte;
  }
  void add_text(std::string_view part, std::size_t width) {
    // Cuts to width before mapping; control bytes and 127 become '_', while bytes 128 and up pass
    // unchanged.
    for (char byte : part.substr(0, std::min(part.size(), width))) {
      const auto code = static_cast<unsigned char>(byte);
      add_byte(code < 32 || code == 127 ? '_' : byte);
    }
  }
  void add_number(long long number, int digits = 1) {
    char reversed[24];
    int count = 0;
    unsigned long long magnitude = static_cast<unsigned long long>(number);
    // The cast wraps a negative number; subtracting from zero in unsigned gives its absolute
    // value, even for the most negative long long, where signed negation would overflow.
    if (number < 0) magnitude = 0ull - magnitude;
    // Digits come out least significant first and are written back in reverse: 7 with digits 2 is
    // stored as '7', '0' and written "07".
    do reversed[count++] = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    while (count < digits) reversed[count++] = '0';
    if (number < 0) add_byte('-');
    while (count > 0) add_byte(reversed[--count]);
  }
  void separator() { add_byte('\t'); }
};

}  // namespace

void format_visit_log_line(const VisitLogLine& line, VisitLogText& text) {
  text.length = 0;
  LineBuilder out{text};
  const CivilTime& t = line.ended;
  out.add_number(t.year, 4);
  out.add_byte('-');
  out.add_number(t.month, 2);
  out.add_byte('-');
  out.add_number(t.day, 2);
  out.add_byte(' ');
  out.add_number(t.hour, 2);
  out.add_byte(':');
  out.add_number(t.minute, 2);
  out.add_byte(':');
  out.add_number(t.second, 2);
  out.separator();
  out.add_text(line.visit.node, node_width);
  out.separator();
  out.add_text(line.visit.name, name_width);
  out.separator();
  out.add_number(line.status);
  out.separator();
  out.add_text(line.words, words_width);
  out.separator();
  out.add_number(line.visit.shots_fired);
  out.separator();
  out.add_number(line.visit.hits_scored);
  out.separator();
  out.add_number(line.visit.points_gained);
  out.separator();
  // A negative time spent counts as 0 minutes; integer division rounds down, so 479 seconds give
  // 7.
  out.add_number(std::max(0L, line.seconds_spent) / 60);
}

// Days since 1970-01-01 to a civil date, by eras of 400 years (146,097 days).
CivilTime civil_time_of(long long seconds) {
  constexpr long long seconds_per_day = 86400;
  long long days = seconds / seconds_per_day;
  long long rest = seconds % seconds_per_day;
  // Division truncates toward zero, so a negative time leaves a negative remainder; stepping one
  // day back brings rest into 0..86399, and -1 gives day -1 at 23:59:59.
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  const long long z = days + 719468;  // days since 0000-03-01
  // Subtracting 146096 makes the division floor for negative z. For 0 seconds, z = 719468, era =
  // 4, day_of_era = 135080, year_of_era = 369, day_of_year = 306 and month_from_march = 10, giving
  // day 1, month 1 and year 369 + 1600 + 1 = 1970.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long day_of_era = z - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_from_march = (5 * day_of_year + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  time.month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

}  // namespace korvane
