/*
 * Tests how CallerCharset decodes the caller's bytes, encodes the door's bytes, and looks up
 * charset names. keys_from feeds bytes to decode one at a time and keeps only the keys it
 * completes, so each test sees exactly what reaches the door. The split test relies on the decoder
 * keeping its state between calls on the same object. The round-trip test runs encode's output
 * through a fresh decoder for every byte. The cp437 test checks that both directions pass all 256
 * bytes unchanged.
 */
#include "platform/caller_charset.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Kind = CallerCharset::Kind;

// The door's keys from the caller's bytes, fed one at a time as the line delivers them.
std::string keys_from(CallerCharset& charset, std::string_view received) {
  std::string keys;
  for (char c : received)
    if (const auto key = charset.decode(c)) keys += *key;
  return keys;
}

// A fresh UTF-8 decoder for each call keeps a half-finished sequence from one case out of the
// next.
std::string keys_from(std::string_view received) {
  CallerCharset charset(Kind::utf8);
  return keys_from(charset, received);
}

TEST(CallerCharset, Utf8KeysReachTheDoorAsCodePage437) {
  struct Case {
    const char* name;
    std::string received;
    std::string keys;
  };
  // Expected keys list only what survives. For example, "\xE2\x95" "5\xC3\r" gives "5\r": the 5
  // breaks the three-byte sequence but is read afresh, and the CR does the same to the sequence
  // begun by \xC3.
  const Case cases[] = {
      {"plain keys and controls", "5!\r\b\x1b[A", "5!\r\b\x1b[A"},
      {"u umlaut", "ü", "\x81"},
      {"box drawing and shade", "╔▒", "\xC9\xB1"},
      {"no-break space", "\xC2\xA0", "\xFF"},
      {"look-alike of sharp s", "β", "\xE1"},
      {"no code-page-437 form", "a€b😀c", "abc"},
      {"C1 control", "\xC2\x85x", "x"},
      {"pictures of controls are no controls", "♪◘←☺⌂x", "x"},
      {"stray continuation bytes", "\x80\xBFx", "x"},
      {"bytes that begin nothing", "\xC0\xC1\xF5\xFEx", "x"},
      {"overlong forms of 5 and !", "\xC0\xB5\xE0\x80\xB5\xF0\x80\x80\xA1\xC1\xBFx", "x"},
      {"overlong forms of u umlaut and box corner", "\xE0\x83\xBC\xF0\x82\x95\x94x", "x"},
      {"surrogate", "\xED\xA0\x80x", "x"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80x", "x"},
      {"cut short by a key", "\xE2\x95" "5\xC3\r", "5\r"},
      {"cut short by another sequence", "\xE2ü\xF0\x9F╔", "\x81\xC9"},
      {"cut short at the end", "a\xE2\x95", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_from(c.received), c.keys) << c.name;
}

// What the line delivers in pieces decodes as it would in one: the decoder keeps a
// sequence under way between bytes.
TEST(CallerCharset, SequenceSplitAnywhereDecodesTheSame) {
  const std::string received = "aü╔😀€\xC2\xA0z";
  // The cut runs up to and including the size, so empty first and second halves are both tried, as
  // are cuts inside the four-byte emoji.
  for (std::size_t cut = 0; cut <= received.size(); ++cut) {
    CallerCharset charset(Kind::utf8);
    // Reusing this charset object carries any partial sequence from the first half into the
    // second.
    std::string keys = keys_from(charset, received.substr(0, cut));
    keys += keys_from(charset, received.substr(cut));
    // The emoji and the euro sign have no code-page-437 byte, so they vanish wherever the cut
    // falls.
    EXPECT_EQ(keys, "a\x81\xC9\xFFz") << "cut at " << cut;
  }
}

TEST(CallerCharset, Utf8OutputConvertsCharactersAndKeepsControls) {
  const CallerCharset utf8(Kind::utf8);
  struct Case {
    std::string door_bytes;
    std::string sent;
  };
  const Case cases[] = {
      {"\x1b[1;31mHi\r\n", "\x1b[1;31mHi\r\n"},
      {"\a\b \b\x1b[5;10H", "\a\b \b\x1b[5;10H"},
      {"\f\r\n", "\f\r\n"},
      {"\xC9\xCD\xBB", "╔═╗"},
      {"\xDB\xB1\xB0", "█▒░"},
      {"\x18\x19", "↑↓"},
      {"STAR\xFFPORT", "STAR\xC2\xA0PORT"},
      {"\xE8 \x81", "Φ ü"},
  };
  // Escape sequences and controls pass through untouched; 0x18 and 0x19 become arrows only because
  // the door draws them as pictures.
  for (const Case& c : cases) EXPECT_EQ(utf8.encode(c.door_bytes), c.sent);
}

// One table serves both directions: every character the door sends above 127 comes back
// from the caller as the same byte.
TEST(CallerCharset, EveryHighByteSurvivesTheRoundTrip) {
  const CallerCharset out(Kind::utf8);
  for (int b = 128; b <= 255; ++b) {
    CallerCharset in(Kind::utf8);
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(keys_from(in, out.encode(byte)), byte) << "byte " << b;
  }
}

TEST(CallerCharset, Cp437PassesEveryByteUnchanged) {
  std::string all;
  for (int b = 0; b <= 255; ++b) all += static_cast<char>(b);
  CallerCharset cp437(Kind::cp437);
  EXPECT_EQ(cp437.encode(all), all);
  EXPECT_EQ(keys_from(cp437, all), all);
}

TEST(CallerCharset, NamesOfTheCharsets) {
  struct Case {
    std::string name;
    std::optional<Kind> kind;
  };
  const Case cases[] = {
      {"cp437", Kind::cp437}, {"CP437", Kind::cp437},   {"utf-8", Kind::utf8},
      {"UTF-8", Kind::utf8},  {"utf8", std::nullopt},   {"", std::nullopt},
      {"latin1", std::nullopt}, {"utf-8 ", std::nullopt},
  };
  // Only the exact name matches, with uppercase letters folded, so "utf8" and "utf-8 " with a
  // trailing space return nothing.
  for (const Case& c : cases) EXPECT_EQ(caller_charset_named(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace korvane
