// The ways a visit ends from inside a write or a wait: the writer and the input engine
// reach them through this interface, which the top-level flow implements over the whole
// visit (see terminal/door_terminal.h).
#pragma once

#include <cstdlib>

namespace korvane {

class VisitEnding {
 public:
  // Closes every file and the line, raises DTR and ends the visit with the status.
  [[noreturn]] void close_and_release(int status) {
    end_closing_and_releasing(status);
    std::abort();  // not reached: an ending never returns
  }
  // Closes everything but keeps the modem-control register as it was, DTR raised, and
  // ends the visit with the status.
  [[noreturn]] void quick_exit(int status) {
    end_quickly(status);
    std::abort();  // not reached
  }

 protected:
  ~VisitEnding() = default;

 private:
  virtual void end_closing_and_releasing(int status) = 0;
  virtual void end_quickly(int status) = 0;
};

}  // namespace korvane
