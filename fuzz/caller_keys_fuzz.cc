// Fuzz target: the decoder of the caller's terminal keys. The input's first byte says
// where to cut the rest in two: the pieces, taken one after the other, must give the keys
// the whole gives, since a terminal's sequence may be split between two reads. No key
// comes from inside a sequence: the keys are never more than the characters received
// (an ESC that began nothing and the character after it are two), no key below 32, ESC
// included, comes more often than it was received, and nothing is left under way once
// the decoder has given up.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/caller_keys.h"

using namespace korvane;

namespace {

std::string keys_of(CallerKeys& decoder, std::string_view received) {
  std::string keys;
  for (char c : received) decoder.take(c, keys);
  return keys;
}

void fail(const char* what, std::size_t size, std::size_t cut) {
  std::fprintf(stderr, "fuzz check failed: %s (%zu bytes cut at %zu)\n", what, size, cut);
  std::abort();
}

std::size_t count_of(std::string_view text, char c) {
  std::size_t n = 0;
  for (char k : text) n += k == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string received = fuzzing::text_of(data + 1, size - 1);
  const std::size_t cut = received.empty() ? 0 : data[0] % (received.size() + 1);
  CallerKeys whole, pieces;
  std::string at_once = keys_of(whole, received);
  std::string in_two = keys_of(pieces, std::string_view(received).substr(0, cut));
  in_two += keys_of(pieces, std::string_view(received).substr(cut));
  if (at_once != in_two || whole.pending() != pieces.pending())
    fail("the pieces decode differently", received.size(), cut);
  whole.give_up(at_once);
  if (whole.pending()) fail("a sequence is still under way after giving up", received.size(), cut);
  if (at_once.size() > received.size()) fail("more keys than characters", received.size(), cut);
  for (char c = 0; c < 32; ++c)
    if (count_of(at_once, c) > count_of(received, c))
      fail("a control key that was not received", received.size(), cut);
  return 0;
}
