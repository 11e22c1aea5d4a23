// The character set of the caller's terminal: the door's own code page 437, or UTF-8 for
// a terminal that no BBS converts for. Converts at the line only, in both directions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

class CallerCharset {
 public:
  enum class Kind { cp437, utf8 };

  explicit CallerCharset(Kind kind = Kind::cp437) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // The door's bytes as the caller's terminal must receive them. In UTF-8 every byte
  // above 127, and the arrows that the keypad pictures draw, become their characters;
  // escape sequences and the control characters stay as they are.
  std::string encode(std::string_view door_bytes) const;

  // Takes the caller's next byte and returns the door's key that it completes, if any.
  // In UTF-8 a character reaches the door as its code-page-437 byte; one without such a
  // byte, one whose byte is a control character, and malformed input are dropped. A
  // broken sequence does not swallow the byte that broke it.
  std::optional<char> decode(char received);

 private:
  Kind kind_;
  // The UTF-8 sequence under way: its code point so far, the bytes still to come and the
  // range the next one must fall in.
  char32_t code_ = 0;
  int remaining_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
};

// The kind for a --caller-charset value ("cp437" or "utf-8", in any letter case).
std::optional<CallerCharset::Kind> caller_charset_named(std::string_view name);

}  // namespace korvane
