#include "platform/linux/terminfo_linux.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(WithoutPadding, RemovesDelaysAndKeepsEverythingElse) {
  const struct {
    std::string_view capability, expected;
  } cases[] = {
      {"\x1b[24;1H$<5>", "\x1b[24;1H"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"$<2.5*/>\x1b[m$<2>\x0f", "\x1b[m\x0f"},
      {"\x1b[?1049l", "\x1b[?1049l"},
      {"", ""},
      // Not a delay: left as the terminal library would send it.
      {"$<x>", "$<x>"},
      {"$<5", "$<5"},
      {"$5>", "$5>"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_padding(c.capability), c.expected) << c.capability;
}

}  // namespace
}  // namespace korvane
