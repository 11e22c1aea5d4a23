// Fuzz target: the telnet decoder of a caller on a socket. The input's first byte says
// where to cut the rest in two: decoding the two pieces one after the other must give what
// decoding the whole gives, since a client's sequences may be split between two reads,
// and the keys are never more than the bytes received.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/telnet.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string received = fuzzing::text_of(data + 1, size - 1);
  const std::size_t cut = received.empty() ? 0 : data[0] % (received.size() + 1);
  TelnetDecoder whole, pieces;
  const std::string at_once = whole.decode(received);
  std::string in_two = pieces.decode(std::string_view(received).substr(0, cut));
  in_two += pieces.decode(std::string_view(received).substr(cut));
  if (at_once != in_two || at_once.size() > received.size()) {
    std::fprintf(stderr, "fuzz check failed: %zu bytes cut at %zu decode differently\n",
                 received.size(), cut);
    std::abort();
  }
  return 0;
}
