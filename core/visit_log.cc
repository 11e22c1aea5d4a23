// The visit log: the door's own line at the end of every visit, and the visit so far kept
// with the platform for the line of a visit that a signal ends.
#include "core/visit_log.h"

#include <exception>
#include <string>

#include "core/exit_status.h"
#include "core/text.h"
#include "core/visit_clock.h"

namespace korvane {

namespace {

VisitSoFar visit_so_far(const VisitFacts& facts, const VisitTally& tally) {
  return {facts.node, whole_name(facts), tally.shots_fired, tally.hits_scored, tally.points_gained};
}

std::string_view words_for(int status) {
  for (const auto& [number, words] : exit_status::words)
    if (number == status) return words;
  return "the visit ended";
}

// The two-digit (or longer) number at position at of a clock text.
int field(const std::string& text, std::size_t at, std::size_t width) {
  return at < text.size() ? static_cast<int>(numeric_value(text.substr(at, width))) : 0;
}

// The platform's clock texts "MM-DD-YYYY" and "HH:MM:SS".
CivilTime now_of(Platform& platform) {
  const std::string date = platform.date();
  const std::string time = platform.time_of_day();
  return {field(date, 6, 4), field(date, 0, 2), field(date, 3, 2),
          field(time, 0, 2), field(time, 3, 2), field(time, 6, 2)};
}

}  // namespace

void keep_visit_for_signals(Platform& platform, const VisitFacts& facts, const VisitTally& tally) {
  platform.keep_visit_for_signals(visit_log_name, visit_so_far(facts, tally));
}

void log_visit(Platform& platform, const VisitFacts& facts, VisitClock& clock,
               const VisitTally& tally, int status) noexcept {
  try {
    VisitLogLine line;
    if (clock.visit_started >= 0)
      line.seconds_spent = clock_seconds(platform, clock) - clock.visit_started;
    line.ended = now_of(platform);
    line.visit = visit_so_far(facts, tally);
    line.status = status;
    const std::string words = std::string(words_for(status)) + tally.visit_remarks;
    line.words = words;
    VisitLogText text;
    format_visit_log_line(line, text);
    platform.files().append_line(visit_log_name, text.view());
  } catch (const std::exception& failure) {
    try {
      platform.note_at_end(std::string("the visit was not logged: ") + failure.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace korvane
