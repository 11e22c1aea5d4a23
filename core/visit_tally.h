// The visit's tally: what the caller did and how the visit went, for the visit log and
// the exit status.
#pragma once

#include <string>

namespace korvane {

struct VisitTally {
  long long shots_fired = 0;
  long long hits_scored = 0;
  long long points_gained = 0;
  // What the visit's line adds to the words of its ending ("; ..." each), such as a
  // bulletin that kept its old contents.
  std::string visit_remarks;
  // Set once the error trap has run: the visit ends with the error trap's status.
  bool error_trap_flag = false;
};

}  // namespace korvane
