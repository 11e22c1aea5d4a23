// Conversion between the door's code-page-437 bytes and the caller's terminal.
#include "platform/caller_charset.h"

#include <algorithm>

#include "platform/cp437.h"

namespace korvane {

namespace {

// The characters below 32 that the door draws as pictures rather than sends as controls:
// the arrows above and below the keypad pictures.
constexpr unsigned char drawn_pictures[] = {24, 25};

bool sent_as_character(unsigned char byte) {
  return byte > 127 || std::ranges::find(drawn_pictures, byte) != std::end(drawn_pictures);
}

// The bytes that begin a UTF-8 sequence: how many bytes follow, and the range the first
// of them must fall in. The ranges leave out overlong forms, surrogates and code points
// beyond U+10FFFF; every later byte of a sequence is 80 to BF.
struct Lead {
  unsigned char first, last;
  int following;
  unsigned char low, high;
};
constexpr Lead leads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// A whole character's key: its code-page-437 byte when that is above 127. The pictures
// below 32 stand for control characters, which a character typed or pasted must not
// become (a "♪" is no Enter).
std::optional<char> key_of(char32_t code_point) {
  const int byte = cp437_byte_of(code_point);
  if (byte < 128) return std::nullopt;
  return static_cast<char>(byte);
}

}  // namespace

std::string CallerCharset::encode(std::string_view door_bytes) const {
  if (kind_ == Kind::cp437) return std::string(door_bytes);
  std::string sent;
  sent.reserve(door_bytes.size() * 2);
  for (std::size_t i = 0; i < door_bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(door_bytes[i]);
    if (sent_as_character(byte))
      sent += cp437_to_utf8(door_bytes.substr(i, 1));
    else
      sent += door_bytes[i];
  }
  return sent;
}

std::optional<char> CallerCharset::decode(char received) {
  if (kind_ == Kind::cp437) return received;
  const auto byte = static_cast<unsigned char>(received);
  if (remaining_ > 0) {
    if (byte >= low_ && byte <= high_) {
      code_ = (code_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      if (--remaining_ > 0) return std::nullopt;
      return key_of(code_);
    }
    remaining_ = 0;  // the sequence is broken: dropped, and this byte starts afresh
  }
  if (byte < 0x80) return received;
  for (const Lead& lead : leads) {
    if (byte < lead.first || byte > lead.last) continue;
    code_ = byte & (0x3F >> lead.following);
    remaining_ = lead.following;
    low_ = lead.low;
    high_ = lead.high;
    break;
  }
  return std::nullopt;  // a sequence begins, or a byte that begins none is dropped
}

std::optional<CallerCharset::Kind> caller_charset_named(std::string_view name) {
  struct Name {
    std::string_view text;
    CallerCharset::Kind kind;
  };
  static constexpr Name names[] = {{"cp437", CallerCharset::Kind::cp437},
                                   {"utf-8", CallerCharset::Kind::utf8}};
  const auto same = [](char a, char b) {
    return a == b || (a >= 'A' && a <= 'Z' && a - 'A' + 'a' == b);
  };
  for (const Name& n : names)
    if (std::ranges::equal(name, n.text, same)) return n.kind;
  return std::nullopt;
}

}  // namespace korvane
