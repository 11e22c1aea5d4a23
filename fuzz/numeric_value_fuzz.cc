// Fuzz target: the numeric value of a text, which every reader of outside input uses for
// its numbers. The value must be the one the C library reads from the same leading
// number (blanks, sign, digits, point, digits), and rounding it must either give a whole
// number or refuse with the door's overflow.
#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "fuzz/fuzz_input.h"

using namespace korvane;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The leading number of the text without its leading blanks; empty when it has no digit.
std::string leading_number(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return "";
  const std::size_t start = i;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digits = false;
  for (; i < text.size() && is_digit(text[i]); ++i) digits = true;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && is_digit(text[i]); ++i) digits = true;
  return digits ? text.substr(start, i - start) : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzing::text_of(data, size);
  const double value = numeric_value(text);
  const std::string number = leading_number(text);
  const double expected = number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
  if (value != expected) {
    std::fprintf(stderr, "fuzz check failed: numeric value %.17g, expected %.17g\n", value,
                 expected);
    std::abort();
  }
  fuzzing::run_step([&] { round_half_even(value); });
  return 0;
}
