// The keys of the caller's terminal: the escape sequences its cursor block sends become
// the keypad digits that the door's screens picture, and every other sequence a terminal
// sends by itself is dropped whole, so that none of its characters is read as a key.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

class CallerKeys {
 public:
  // How long a sequence under way waits for its next character before it is given up.
  static constexpr long long lone_escape_milliseconds = 100;
  // A sequence longer than this (ESC included) is no terminal's key: it is dropped.
  static constexpr int longest_sequence = 128;

  // Takes the caller's next character (in the door's code page) and appends the keys it
  // completes: nothing while a sequence is under way, the character itself outside one,
  // a keypad digit for a cursor key; an ESC that begins no sequence is the ESC key and
  // is followed by the character that showed it.
  void take(char received, std::string& keys);
  // A sequence is under way: more of it is awaited.
  bool pending() const { return state_ != State::ground; }
  // No more came in time: a lone ESC becomes the ESC key, a longer beginning is dropped.
  void give_up(std::string& keys);

  enum class State : std::uint8_t {
    ground,               // between keys
    escape,               // after an ESC
    escape_intermediate,  // ESC and bytes 32 to 47: a final byte ends it
    csi_entry,            // ESC [
    csi,                  // ESC [ and parameters
    csi_bracket,          // ESC [ [: a Linux console's function key, one byte to go
    ss3,                  // ESC O
    string,               // ESC ] P X ^ or _: ends with BEL or ESC backslash
  };

 private:
  void finish(char final_byte, std::string& keys);

  State state_ = State::ground;
  std::string sequence_;  // after the ESC, at most longest_sequence - 1 bytes
};

}  // namespace korvane
