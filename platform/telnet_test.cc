// Telnet decoding of the caller's bytes and encoding of the door's.
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <iterator>

namespace korvane {
namespace {

// Telnet command bytes, as strings so that they join with text by +.
const std::string iac = "\xff", se = "\xf0", sb = "\xfa", will = "\xfb", wont = "\xfc",
                  do_ = "\xfd", dont = "\xfe", nop = "\xf1", dm = "\xf2", brk = "\xf3",
                  ip = "\xf4", ao = "\xf5", ayt = "\xf6", ec = "\xf7", el = "\xf8",
                  ga = "\xf9";
// A literal "\0" would give an empty string, since std::string stops a char pointer at its first
// NUL; the count-and-char form keeps the one byte.
const std::string nul(1, '\0'), cr = "\r", lf = "\n";
// Option bytes for the negotiation cases. The decoder drops whatever byte follows WILL, WONT, DO
// or DONT, so any value would do.
const std::string echo = "\x01", terminal_type = "\x18", naws = "\x1f";

struct DecodeCase {
  const char* name;
  std::string raw;
  std::string keys;
};

// Gives gtest the case's name to print instead of its raw bytes, many of which are not printable.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// Each case runs in one read, cut into two reads at every point, and one byte at a time, so its
// keys must come out the same however the bytes are split. In CrThenCommandThenLf, CR moves to
// after_cr, the IAC falls through to data and starts a command, and NOP returns to data. The LF,
// no longer right after the CR, is then kept as a key.
const DecodeCase decode_cases[] = {
    {"PlainText", "Fire at 5!", "Fire at 5!"},
    {"HighBytesOtherThanIac", "\x80\xb0\xdb\xfe\xf0", "\x80\xb0\xdb\xfe\xf0"},
    {"NulOnItsOwnIsAKey", "a" + nul + "b", "a" + nul + "b"},
    {"LineFeedOnItsOwnIsAKey", "a" + lf, "a" + lf},
    {"DoubledIacIsOne255", "a" + iac + iac + "b", "a\xff" "b"},
    {"FourDoubledIacs", iac + iac + iac + iac, "\xff\xff"},
    {"OptionNegotiation",
     "a" + iac + will + echo + "b" + iac + wont + echo + "c" + iac + do_ + naws + "d" + iac +
         dont + terminal_type + "e",
     "abcde"},
    {"OptionByteOf255IsConsumedWithItsCommand", iac + do_ + iac + "x", "x"},
    {"OptionByteOfCrIsNoKey", iac + will + cr + "x", "x"},
    {"TwoByteCommands",
     iac + nop + iac + dm + iac + brk + iac + ip + iac + ao + iac + ayt + iac + ec + iac + el +
         iac + ga + "k",
     "k"},
    {"StraySeOutsideASubnegotiation", iac + se + "k", "k"},
    {"Subnegotiation", "a" + iac + sb + terminal_type + nul + "ANSI" + iac + se + "b", "ab"},
    {"SubnegotiationWithDoubledIacAndStraySe",
     iac + sb + naws + nul + "\x50" + iac + iac + se + cr + lf + iac + se + "k", "k"},
    {"SubnegotiationCutShortByAnotherCommand",
     iac + sb + naws + "\x01\x02" + iac + will + echo + "k" + iac + sb + "x" + iac + nop + "m",
     "km"},
    {"CrNulIsOneCr", "y" + cr + nul + "n", "y\rn"},
    {"CrLfIsOneCr", "y" + cr + lf + "n", "y\rn"},
    {"CrThenAnotherKey", cr + "a", "\ra"},
    {"CrCrLf", cr + cr + lf, "\r\r"},
    {"CrNulNul", cr + nul + nul, "\r" + nul},
    {"CrThenDoubledIac", cr + iac + iac, "\r\xff"},
    {"CrThenCommandThenLf", cr + iac + nop + lf, "\r\n"},
    {"CrAtTheEnd", "a" + cr, "a\r"},
    {"Nothing", "", ""},
};

class TelnetDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecodeTest, InOneRead) {
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.decode(GetParam().raw), GetParam().keys);
}

// The client's bytes arrive in pieces of any size: every cut gives the same keys.
TEST_P(TelnetDecodeTest, CutIntoTwoReadsAnywhere) {
  const std::string& raw = GetParam().raw;
  // The cut runs from 0 to the full size, so at each end one of the two reads is empty.
  for (std::size_t cut = 0; cut <= raw.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TelnetDecoder decoder;
    std::string keys = decoder.decode(std::string_view(raw).substr(0, cut));
    keys += decoder.decode(std::string_view(raw).substr(cut));
    EXPECT_EQ(keys, GetParam().keys);
  }
}

TEST_P(TelnetDecodeTest, OneByteAtATime) {
  TelnetDecoder decoder;
  std::string keys;
  for (const char c : GetParam().raw) keys += decoder.decode(std::string_view(&c, 1));
  EXPECT_EQ(keys, GetParam().keys);
}

// The lambda names each test after its case, so the names must stay unique and use only identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Cases, TelnetDecodeTest, ::testing::ValuesIn(decode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetEncode, DoublesEvery255AndNothingElse) {
  struct Case {
    std::string bytes;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"abc\r\n", "abc\r\n"},
      {iac, iac + iac},
      {"a" + iac + iac + "b" + nul + "\xfe", "a" + iac + iac + iac + iac + "b" + nul + "\xfe"},
  };
  for (const Case& c : cases) EXPECT_EQ(telnet_encode(c.bytes), c.encoded);
}

// The bytes go in order from 0 to 255, so CR (13) is followed by 14 and never by NUL or LF. No
// pair that the decoder folds arises, and every byte comes back, 255 included once encoded.
TEST(TelnetEncode, EveryByteComesBackThroughTheDecoder) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.decode(telnet_encode(all_bytes)), all_bytes);
}

}  // namespace
}  // namespace korvane
