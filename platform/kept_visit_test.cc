// The kept visit: what the door tells it is what the handler reads back, whole numbers
// past 32 bits among it, and a log name that does not fit is not kept at all.
#include "platform/kept_visit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace korvane {
namespace {

TEST(KeptVisit, GivesBackTheVisitAsTold) {
  KeptVisit kept;
  // Points past 2^32: a 32-bit field would keep another number.
  const VisitSoFar told{"7", "MAREN HOLT", 3'000'000'000LL, 12, 5'000'000'123LL};
  ASSERT_TRUE(kept.keep("logs/VISITS.LOG", told));
  const VisitSoFar back = kept.so_far();
  EXPECT_EQ(back.node, "7");
  EXPECT_EQ(back.name, "MAREN HOLT");
  EXPECT_EQ(back.shots_fired, 3'000'000'000LL);
  EXPECT_EQ(back.hits_scored, 12);
  EXPECT_EQ(back.points_gained, 5'000'000'123LL);
  EXPECT_STREQ(kept.log.text, "logs/VISITS.LOG");
}

TEST(KeptVisit, ALogNameThatDoesNotFitIsNotKept) {
  KeptVisit kept;
  ASSERT_TRUE(kept.keep("VISITS.LOG", {"1", "A", 0, 0, 0}));
  const std::string longest(KeptVisit::log_capacity - 1, 'x');
  EXPECT_TRUE(kept.keep(longest, {"1", "A", 0, 0, 0}));
  EXPECT_EQ(std::strlen(kept.log.text), longest.size());
  EXPECT_FALSE(kept.keep(longest + "x", {"1", "A", 0, 0, 0}));
  EXPECT_STREQ(kept.log.text, "");  // not cut short into another file's name
}

}  // namespace
}  // namespace korvane
