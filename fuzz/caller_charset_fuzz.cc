// Fuzz target: the UTF-8 decoder of a caller's keys. Whatever the caller sends, every
// byte below 128 reaches the door as itself and in order, a broken sequence never takes
// one of them with it, and no other key below 128 appears. The same bytes taken as the
// door's output and sent to a UTF-8 caller come back as they were, but for the arrows,
// whose pictures are no keys.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/caller_charset.h"

using namespace korvane;

namespace {

std::string decoded(std::string_view received) {
  CallerCharset charset(CallerCharset::Kind::utf8);
  std::string keys;
  for (char c : received)
    if (const auto key = charset.decode(c)) keys += *key;
  return keys;
}

std::string only(std::string_view text, bool (*keep)(unsigned char)) {
  std::string kept;
  for (char c : text)
    if (keep(static_cast<unsigned char>(c))) kept += c;
  return kept;
}

void fail(const char* what, std::size_t size) {
  std::fprintf(stderr, "fuzz check failed: %s (%zu bytes)\n", what, size);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzzing::text_of(data, size);
  const auto below_128 = [](unsigned char b) { return b < 128; };
  const std::string keys = decoded(bytes);
  if (keys.size() > bytes.size()) fail("more keys than bytes", size);
  if (only(keys, below_128) != only(bytes, below_128)) fail("a byte below 128 was lost", size);

  const auto no_arrow = [](unsigned char b) { return b != 24 && b != 25; };
  const CallerCharset utf8(CallerCharset::Kind::utf8);
  if (decoded(utf8.encode(bytes)) != only(bytes, no_arrow))
    fail("the round trip differs", size);
  return 0;
}
