#include "platform/caller_keys.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The keys the bytes give, fed one at a time as the line delivers them; a sequence still
// under way at the end is given up, as it is once no more of it comes in time.
std::string keys_from(CallerKeys& decoder, std::string_view received) {
  std::string keys;
  for (char c : received) decoder.take(c, keys);
  return keys;
}

std::string keys_given_up(std::string_view received) {
  CallerKeys decoder;
  std::string keys = keys_from(decoder, received);
  decoder.give_up(keys);
  return keys;
}

TEST(CallerKeys, TerminalKeysBecomeKeypadDigitsOrNothing) {
  struct Case {
    const char* name;
    std::string received;
    std::string keys;
  };
  const Case cases[] = {
      {"typed keys", "5a!\r\b\x7f\x81\xDB", "5a!\r\b\x7f\x81\xDB"},
      {"cursor keys, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", "8264"},
      {"cursor keys, SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", "8264"},
      {"cursor keys with Shift, Ctrl, Alt", "\x1b[1;5A\x1b[1;2B\x1b[1;3C\x1b[1;8D", "8264"},
      {"SS3 with a modifier", "\x1bO5A\x1bO1;5D", "84"},
      {"Home", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[1;5H", "77777"},
      {"End", "\x1b[F\x1bOF\x1b[4~\x1b[8~\x1b[1;2F", "11111"},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~\x1b[5;5~", "939"},
      {"keys between keys", "1\x1b[A2\x1bOC3", "18263"},
      {"function keys F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~", ""},
      {"function keys F5 to F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[21~\x1b[24~\x1b[20;2~", ""},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[E", ""},
      {"Insert, Delete, keypad 5", "\x1b[2~\x1b[3~\x1b[E\x1b[G\x1bOu", ""},
      {"answers to queries", "\x1b[24;80R\x1b[?1;2c\x1b[>0;95;0c\x1b[?6n", ""},
      {"focus reports", "\x1b[I\x1b[O", ""},
      {"other cursor-like sequences", "\x1b[2A\x1b[?A\x1b[ A\x1b[>1A", ""},
      {"Alt with a letter or digit", "\x1b" "d\x1b" "5\x1bO\x1b[", ""},
      {"two-byte escapes", "\x1b" "7\x1b=\x1b(B\x1b#8", ""},
      {"OSC ended by BEL", "\x1b]0;title 5\a4", "4"},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\6", "6"},
      {"DCS, APC, PM, SOS", "\x1bP1$r0m\x1b\\\x1b_x\x1b\\\x1b^y\a\x1bXz\a2", "2"},
      {"string with controls and high bytes", "\x1b]2;\r\n\x81\a8", "8"},
      {"lone ESC", "\x1b", "\x1b"},
      {"ESC ESC", "\x1b\x1b", "\x1b\x1b"},
      {"ESC then Enter", "\x1b\r", "\x1b\r"},
      {"ESC then a high byte", "\x1b\x81", "\x1b\x81"},
      {"ESC before a cursor key", "\x1b\x1b[A", "\x1b" "8"},
      {"begun sequences given up", "\x1b[1;5", ""},
      {"SS3 given up", "\x1bO", ""},
      {"string given up", "\x1b]0;ti", ""},
      {"broken by Enter", "\x1b[1\r", "\r"},
      {"broken by ESC", "\x1b[2\x1b[B", "2"},
      {"broken string", "\x1b]0;x\x1b[C", "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_given_up(c.received), c.keys) << c.name;
}

// A sequence the line delivers in pieces is one key, wherever it is cut.
TEST(CallerKeys, SequenceSplitAnywhereDecodesTheSame) {
  const std::string received = "4\x1b[1;5A\x1bOC\x1b[21~\x1b]0;t\a\x1b[6~x";
  for (std::size_t cut = 0; cut <= received.size(); ++cut) {
    CallerKeys decoder;
    std::string keys = keys_from(decoder, received.substr(0, cut));
    keys += keys_from(decoder, received.substr(cut));
    EXPECT_EQ(keys, "4863x") << "cut at " << cut;
    EXPECT_FALSE(decoder.pending());
  }
}

TEST(CallerKeys, OnlyASequenceUnderWayIsPending) {
  CallerKeys decoder;
  std::string keys;
  decoder.take('\x1b', keys);
  EXPECT_TRUE(decoder.pending());
  decoder.take('[', keys);
  EXPECT_TRUE(decoder.pending());
  decoder.take('B', keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(keys, "2");
  decoder.give_up(keys);
  EXPECT_EQ(keys, "2") << "nothing under way: giving up adds nothing";
}

// A caller who sends a sequence without end loses only that sequence: what follows its
// bound is read as typed, and nothing is kept without limit.
TEST(CallerKeys, EndlessSequenceIsCutAtItsBound) {
  for (const std::string start : {"\x1b[", "\x1b]0;", "\x1bP"}) {
    SCOPED_TRACE(start.substr(1));
    CallerKeys decoder;
    const std::string filler(CallerKeys::longest_sequence - start.size(), '1');
    std::string keys = keys_from(decoder, start + filler);
    EXPECT_EQ(keys, "");
    EXPECT_TRUE(decoder.pending()) << "at its bound the sequence is still under way";
    keys = keys_from(decoder, "9" "A5");
    EXPECT_EQ(keys, "A5");
    EXPECT_FALSE(decoder.pending());
  }
}

}  // namespace
}  // namespace korvane
