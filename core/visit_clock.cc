// The visit's clock: the time of day in seconds, going on past midnight.
#include "core/visit_clock.h"

#include <string_view>

#include "core/text.h"

namespace korvane {

namespace {

constexpr long seconds_per_day = 86400;
// A reading this much below the previous one means the clock went past midnight; smaller
// steps back (a clock set back by an hour) are not taken for a new day.
constexpr long midnight_jump = 2 * 3600;

// "HH:MM:SS" as hours * 3600 + minutes * 60 + seconds.
long seconds_since_midnight(std::string_view time_of_day) {
  auto field = [&](std::size_t at) {
    if (at >= time_of_day.size()) return 0L;
    return static_cast<long>(numeric_value(time_of_day.substr(at, 2)));
  };
  return field(0) * 3600 + field(3) * 60 + field(6);
}

}  // namespace

long clock_seconds(Platform& platform, VisitClock& clock) {
  long now = seconds_since_midnight(platform.time_of_day());
  if (clock.clock_last_read >= 0 && now < clock.clock_last_read - midnight_jump)
    clock.clock_day_offset += seconds_per_day;
  clock.clock_last_read = now;
  return now + clock.clock_day_offset;
}

}  // namespace korvane
